#include "workspace.h"

#include <filesystem>
#include <system_error>

#include "ascii_case.h"
#include "company_file.h"
#include "company_store.h"
#include "server_company.h"
#include "setup_data.h"
#include "stock_barcode.h"
#include "stock_post.h"
#include "stock_record.h"
#include "stock_tran.h"
#include "user_hold.h"

namespace ovrin::sdo {

Workspace::Workspace(std::string name, LoginVerifier& verifier)
    : name_(std::move(name)), verifier_(verifier) {}

Workspace::~Workspace() {
    Disconnect();
    kept_.reset();
}

bool Workspace::LoginStatus() const {
    return connection_ && connection_->open();
}

// The setup file's identity; a server company's file also by its text, which an edit in place
// may point at another server.
Workspace::FileMark Workspace::MarkOf(const std::filesystem::path& file, bool server) {
    FileMark mark;
    mark.file = IdentityOf(file);
    if (mark.file && server) {
        Result<std::string> text = ReadCompanySetupFile(file);
        if (!text) return {};
        mark.server_text = std::move(text.value());
    }
    return mark;
}

namespace {
// A file kept open while another program moved a newer layout into it must not be written; a
// server's layout is read with the sign-in.
bool HasCurrentLayout(db::Database& db) {
    if (!db.IsLocalFile()) return true;
    Result<db::Statement> version = db.Prepare(db.dialect().LayoutVersionQuery());
    if (!version) return false;
    Result<bool> row = version->Step();
    return row && row.value() && version->ColumnInt(0) == kCompanySchemaVersion;
}
}  // namespace

std::unique_ptr<db::Database> Workspace::TakeKeptCompany(const std::string& data_path,
                                                         const std::string& user) {
    if (!kept_) return nullptr;
    KeptCompany kept = std::move(*kept_);
    kept_.reset();
    // A server's link is checked by the sign-in's own exchange, and made again there when it
    // dropped; asking Reachable would cost a round trip of its own.
    if (kept.data_path != data_path || kept.user != user ||
        (kept.db->IsLocalFile() && !kept.db->Reachable())) {
        return nullptr;
    }
    // Restored, moved to a server or pointed at another server since: the open company is no
    // longer the folder's.
    FileMark now = MarkOf(SetupFileOf(data_path), !kept.db->IsLocalFile());
    if (!now.file || now != kept.mark) return nullptr;
    if (!HasCurrentLayout(*kept.db)) return nullptr;
    mark_ = std::move(kept.mark);
    return std::move(kept.db);
}

Status Workspace::Connect(const std::string& data_path, const std::string& user_name,
                          const std::string& password) {
    if (LoginStatus()) return Error{"The workspace is already connected", kAlreadyConnected};
    if (std::unique_ptr<db::Database> kept = TakeKeptCompany(data_path, AsciiUpper(user_name))) {
        Status signed_in = SignIn(data_path, user_name, password, std::move(kept), true);
        if (signed_in || signed_in.error_code() == kBadLogin ||
            signed_in.error_code() == kUserInUse) {
            return signed_in;
        }
        // A kept company that stopped answering is opened afresh, once.
    }
    std::filesystem::path folder(data_path);
    // Taken before the open: a file replaced in between is then opened afresh next time.
    FileMark mark = MarkOf(SetupFileOf(folder), IsServerCompany(folder));
    Result<std::unique_ptr<db::Database>> db = OpenCompany(folder, Access::Write);
    if (!db) {
        return Error{db.error(),
                     db.error_code() == db::kNoAnswer ? kCompanyUnreachable : kBadCompany};
    }
    mark_ = std::move(mark);
    return SignIn(data_path, user_name, password, std::move(db.value()), false);
}

Status Workspace::SignIn(const std::string& data_path, const std::string& user_name,
                         const std::string& password, std::unique_ptr<db::Database> db, bool kept) {
    std::filesystem::path folder(data_path);
    const bool server = !db->IsLocalFile();
    // On a server one exchange brings the user's row, the layout and the set-up record.
    std::string sql =
        server ? std::string(
                     "SELECT u.id, u.password_hash, (SELECT version FROM company_schema),"
                     " s.* FROM (SELECT 1) AS one LEFT JOIN users u ON ") +
                     db->dialect().SameName("u.name", 1) + " LEFT JOIN (SELECT " +
                     SetupData::Columns() + " FROM setup WHERE id = 1) AS s ON true"
               : "SELECT id, password_hash FROM users WHERE " + db->dialect().SameName("name", 1);
    Result<db::Statement> user = db->Prepare(sql);
    if (!user) return Error{user.error(), kBadCompany};
    user->Bind(1, user_name);
    Result<bool> row = user->Step();
    if (!row) return Error{row.error(), kBadCompany};
    std::optional<std::vector<Value>> setup;
    if (server && row.value()) {
        // Another program moved the tables to another layout while the session was kept.
        if (user->ColumnIsNull(2) || user->ColumnInt(2) != kServerSchemaVersion) {
            return Error{"The company's tables changed their layout", kBadCompany};
        }
        if (!user->ColumnIsNull(3)) setup = SetupData::FromRow(*user, 3);
    }
    const char* kBadLoginText = "The user name or password is not correct";
    if (!row.value() || user->ColumnIsNull(0) || user_name.empty()) {
        return Error{kBadLoginText, kBadLogin};
    }
    std::int64_t user_id = user->ColumnInt(0);
    std::string stored_hash(user->ColumnText(1));
    user->Reset();

    // The sign-in memory knows a password by the company file's own path and the user.
    if (!kept) {
        std::error_code error;
        place_ = std::filesystem::weakly_canonical(SetupFileOf(folder), error).string() + '\n' +
                 AsciiUpper(user_name);
    }
    if (!verifier_.Verify(place_, stored_hash, password)) return Error{kBadLoginText, kBadLogin};

    // A kept server session still holds the name; a company file's lock went with Disconnect.
    Result<FileLock> lock = kept && !db->IsLocalFile()
                                ? Result<FileLock>(FileLock())
                                : HoldUserName(*db, folder, user_name, user_id);
    if (!lock) {
        if (lock.error() == FileLock::kInUse) {
            return Error{"The user name " + AsciiUpper(user_name) + " is already in use",
                         kUserInUse};
        }
        return Error{lock.error(), kBadCompany};
    }
    connection_ =
        std::make_shared<Connection>(std::move(db), std::move(lock.value()), AsciiUpper(user_name));
    if (setup) connection_->KeepSetup(std::move(*setup));
    data_path_ = data_path;
    return {};
}

Status Workspace::BeginGroup() {
    if (!LoginStatus()) return Error{"The workspace is not connected", kNotConnected};
    if (connection_->in_group()) {
        return Error{"A group of postings is already open", kWriteFailed};
    }
    Status begun = connection_->db().Begin();
    if (!begun) return connection_->Failure(kWriteFailed, begun.error());
    connection_->set_in_group(true);
    return {};
}

Status Workspace::CommitGroup() {
    if (!LoginStatus() || !connection_->in_group()) {
        return Error{"No group of postings is open", kWriteFailed};
    }
    connection_->set_in_group(false);
    Status committed = connection_->db().Commit();
    if (!committed) {
        Error failed = connection_->Failure(kWriteFailed, committed.error());
        connection_->db().Rollback();
        return failed;
    }
    return {};
}

void Workspace::AbandonGroup() {
    if (!LoginStatus() || !connection_->in_group()) return;
    connection_->set_in_group(false);
    connection_->db().Rollback();
}

void Workspace::Disconnect() {
    AbandonGroup();
    if (!connection_) return;
    std::string user = connection_->user();
    std::unique_ptr<db::Database> db = connection_->TakeDatabase();
    connection_.reset();
    // A server session keeps the user name held with it until the workspace goes.
    if (db && (!db->IsLocalFile() || db->Reachable())) {
        kept_ = KeptCompany{data_path_, std::move(user), std::move(db), mark_};
    }
}

namespace {
// An object made, as the base CreateObject gives it.
Result<std::unique_ptr<SdoObject>> Made(std::unique_ptr<SdoObject> object) {
    return object;
}
}  // namespace

Result<std::unique_ptr<SdoObject>> Workspace::CreateObject(std::string_view name) {
    if (!LoginStatus()) return Error{"The workspace is not connected", kNotConnected};
    if (SameIgnoringCase(name, "StockRecord"))
        return Made(std::make_unique<StockRecord>(connection_));
    if (SameIgnoringCase(name, "StockPost")) return Made(std::make_unique<StockPost>(connection_));
    if (SameIgnoringCase(name, "SetupData")) return Made(std::make_unique<SetupData>(connection_));
    if (SameIgnoringCase(name, "StockTran")) return Made(std::make_unique<StockTran>(connection_));
    if (SameIgnoringCase(name, "StockBarcode"))
        return Made(std::make_unique<StockBarcode>(connection_));
    return Error{"There is no object called " + std::string(name), kUnknownObject};
}

Workspace& SdoEngine::WorkspaceList::Add(const std::string& name) {
    auto& slot = workspaces_[name];
    if (!slot) slot = std::make_unique<Workspace>(name, verifier_);
    return *slot;
}

Workspace* SdoEngine::WorkspaceList::Item(const std::string& name) {
    auto found = workspaces_.find(name);
    return found == workspaces_.end() ? nullptr : found->second.get();
}

void SdoEngine::WorkspaceList::Remove(const std::string& name) {
    workspaces_.erase(name);
}

}  // namespace ovrin::sdo
