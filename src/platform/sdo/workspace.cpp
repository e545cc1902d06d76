#include "workspace.h"

#include <filesystem>
#include <system_error>

#include "ascii_case.h"
#include "company_file.h"
#include "company_store.h"
#include "dialect.h"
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
}

bool Workspace::Fail(long code, std::string text) {
    *errors_ = {code, std::move(text)};
    return false;
}

bool Workspace::LoginStatus() const {
    return connection_ && connection_->open();
}

bool Workspace::Connect(const std::string& data_path, const std::string& user_name,
                        const std::string& password) {
    if (LoginStatus()) return Fail(kAlreadyConnected, "The workspace is already connected");
    std::filesystem::path folder(data_path);
    Result<std::unique_ptr<db::Database>> db = OpenCompany(folder, Access::Write);
    if (!db) return Fail(kBadCompany, db.error());

    Result<db::Statement> user = (*db)->Prepare("SELECT id, password_hash FROM users WHERE " +
                                                dialect::SameName((*db)->kind(), "name", 1));
    if (!user) return Fail(kBadCompany, user.error());
    user->Bind(1, user_name);
    Result<bool> row = user->Step();
    if (!row) return Fail(kBadCompany, row.error());
    const char* kBadLoginText = "The user name or password is not correct";
    if (!row.value() || user_name.empty()) return Fail(kBadLogin, kBadLoginText);
    std::int64_t user_id = user->ColumnInt(0);
    std::string stored_hash(user->ColumnText(1));
    user->Reset();

    std::error_code error;
    std::string place = std::filesystem::weakly_canonical(SetupFileOf(folder), error).string() +
                        '\n' + AsciiUpper(user_name);
    if (!verifier_.Verify(place, stored_hash, password)) return Fail(kBadLogin, kBadLoginText);

    Result<FileLock> lock = HoldUserName(**db, folder, user_name, user_id);
    if (!lock) {
        if (lock.error() == FileLock::kInUse) {
            return Fail(kUserInUse,
                        "The user name " + AsciiUpper(user_name) + " is already in use");
        }
        return Fail(kBadCompany, lock.error());
    }
    connection_ = std::make_shared<Connection>(std::move(db.value()), std::move(lock.value()),
                                               AsciiUpper(user_name), errors_);
    *errors_ = {};
    return true;
}

bool Workspace::BeginGroup() {
    if (!LoginStatus()) return Fail(kNotConnected, "The workspace is not connected");
    if (connection_->in_group()) return Fail(kWriteFailed, "A group of postings is already open");
    Status begun = connection_->db().Begin();
    if (!begun) return connection_->Fail(kWriteFailed, begun.error());
    connection_->set_in_group(true);
    *errors_ = {};
    return true;
}

bool Workspace::CommitGroup() {
    if (!LoginStatus() || !connection_->in_group()) {
        return Fail(kWriteFailed, "No group of postings is open");
    }
    connection_->set_in_group(false);
    Status committed = connection_->db().Commit();
    if (!committed) {
        connection_->Fail(kWriteFailed, committed.error());
        connection_->db().Rollback();
        return false;
    }
    *errors_ = {};
    return true;
}

void Workspace::AbandonGroup() {
    if (!LoginStatus() || !connection_->in_group()) return;
    connection_->set_in_group(false);
    connection_->db().Rollback();
}

void Workspace::Disconnect() {
    AbandonGroup();
    if (connection_) connection_->Close();
    connection_.reset();
}

std::unique_ptr<SdoObject> Workspace::CreateObject(std::string_view name) {
    if (!LoginStatus()) {
        Fail(kNotConnected, "The workspace is not connected");
        return nullptr;
    }
    if (SameIgnoringCase(name, "StockRecord")) return std::make_unique<StockRecord>(connection_);
    if (SameIgnoringCase(name, "StockPost")) return std::make_unique<StockPost>(connection_);
    if (SameIgnoringCase(name, "SetupData")) return std::make_unique<SetupData>(connection_);
    if (SameIgnoringCase(name, "StockTran")) return std::make_unique<StockTran>(connection_);
    if (SameIgnoringCase(name, "StockBarcode")) return std::make_unique<StockBarcode>(connection_);
    Fail(kUnknownObject, "There is no object called " + std::string(name));
    return nullptr;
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
