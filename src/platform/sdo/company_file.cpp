#include "company_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "company_layout.h"
#include "company_store.h"
#include "platform/base/network_share.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_database.h"
#include "server_company.h"

namespace ovrin::sdo {

namespace {
// Marks our company databases apart from any other SQLite file ("OVRT").
constexpr std::int64_t kApplicationId = 0x4F565254;
constexpr int kBusyTimeoutMs = 10000;
// A company holds its users' password hashes: others get no access to what create makes, while
// the owner's and the group's bits follow the umask, so clerks sharing it through a group can.
constexpr mode_t kCompanyFolderMode = 0770;
constexpr mode_t kCompanyFileMode = kSharedFileMode;

Result<std::int64_t> PragmaNumber(db::sqlite::Connection& db, const char* pragma) {
    Result<db::sqlite::Statement> query = db.Prepare(pragma);
    if (!query) return Error{query.error()};
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    return row.value() ? query->ColumnInt(0) : 0;
}

// Brings an older layout up to this build's in one transaction. The version is read again
// under the write lock: another process may have upgraded the file since it was opened.
Status Upgrade(db::sqlite::Connection& db) {
    Result<db::sqlite::Transaction> transaction = db::sqlite::Transaction::Begin(db);
    if (!transaction) return Error{transaction.error()};
    Result<std::int64_t> version = PragmaNumber(db, "PRAGMA user_version");
    if (!version) return Error{version.error()};
    // A file of the first layout may carry no version at all.
    const int from = std::max(static_cast<int>(version.value()), 1);
    for (int step = from + 1; step <= kCompanySchemaVersion; ++step) {
        const std::string upgrade = layout::UpgradeTo(db::SqliteDialect(), step);
        if (Status done = db.Exec(upgrade.c_str()); !done) return done;
    }
    return transaction->Commit();
}

std::string Describe(const std::filesystem::path& folder, const std::string& problem) {
    return "The company data in " + folder.string() + " " + problem;
}

const char* const kReadOnlyFolder = "cannot be written: the folder or setup.dta is read-only";
const char* const kDiskFull = "cannot be written: the disk is full";

// The file that stands where folder or one of its parents must be a folder; empty when none does.
std::filesystem::path FileInPlaceOfFolder(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::path part = folder; !part.empty(); part = part.parent_path()) {
        std::filesystem::file_status status = std::filesystem::status(part, error);
        if (std::filesystem::exists(status)) {
            return std::filesystem::is_directory(status) ? std::filesystem::path() : part;
        }
        if (part == part.parent_path()) break;
    }
    return {};
}

std::string FolderTrouble(const std::filesystem::path& folder) {
    std::filesystem::path file = FileInPlaceOfFolder(folder);
    if (!file.empty()) return file.string() + " is a file, not a folder";
    return "The folder " + folder.string() + " does not exist";
}

// A failed read while opening: read-only and full disks by their own message, else fallback.
Error OpenError(const std::filesystem::path& folder, const db::sqlite::Connection& db,
                bool read_only, const std::string& fallback) {
    switch (LastStorageProblem(db)) {
        case StorageProblem::ReadOnly:
            return Error{Describe(
                folder, read_only ? "cannot be read: its folder is read-only" : kReadOnlyFolder)};
        case StorageProblem::DiskFull:
            return Error{Describe(folder, kDiskFull)};
        default:
            return Error{Describe(folder, fallback)};
    }
}

// One line of SQLite's report, whose lines may be broken and prefixed by the database's name.
std::string OneLine(std::string_view report) {
    constexpr std::string_view kPrefix = "*** in database main ***";
    if (report.substr(0, kPrefix.size()) == kPrefix) report.remove_prefix(kPrefix.size());
    std::string line;
    for (char c : report) {
        bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}
}  // namespace

StorageProblem LastStorageProblem(const db::sqlite::Connection& db) {
    return db.LastProblem();
}

Error CompanyWriteError(const std::filesystem::path& folder, StorageProblem problem,
                        const std::string& detail) {
    switch (problem) {
        case StorageProblem::ReadOnly:
            return Error{Describe(folder, kReadOnlyFolder)};
        case StorageProblem::DiskFull:
            return Error{Describe(folder, kDiskFull)};
        case StorageProblem::Damaged:
            return Error{Describe(folder, "is damaged (" + detail + ")")};
        case StorageProblem::Other:
            break;
    }
    return Error{Describe(folder, "could not be written: " + detail)};
}

std::filesystem::path SetupFileOf(const std::filesystem::path& folder) {
    return folder / kSetupFileName;
}

namespace {
// Why a new company could not be made in folder.
Error CreateError(const std::filesystem::path& folder, StorageProblem problem,
                  const std::filesystem::path& blocked, const std::string& detail) {
    std::string where = "Could not create " + folder.string() + ": ";
    switch (problem) {
        case StorageProblem::ReadOnly:
            return Error{where + blocked.string() + " is read-only"};
        case StorageProblem::DiskFull:
            return Error{where + "the disk is full"};
        default:
            return Error{where + detail};
    }
}

// Writes the whole log back into the file and empties it; an error when any of it stays behind.
Status CheckpointWhole(db::sqlite::Connection& db) {
    Result<db::sqlite::Statement> checkpoint = db.Prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!checkpoint) return Error{checkpoint.error()};
    Result<bool> row = checkpoint->Step();
    if (!row) return Error{row.error()};
    // The row is (busy, pages in the log, pages written back).
    if (!row.value() || checkpoint->ColumnInt(0) != 0) {
        return Error{"its log could not be written back into it"};
    }
    return {};
}

Status BuildCompanyFile(const std::filesystem::path& folder, const std::filesystem::path& building,
                        const CompanyDefinition& definition) {
    Result<db::sqlite::Connection> opened = db::sqlite::Connection::Open(
        building.string(), db::sqlite::Connection::Mode::ReadWriteCreate);
    if (!opened) return CreateError(folder, StorageProblem::Other, folder, opened.error());
    db::SqliteDatabase file(std::move(opened).value());
    db::sqlite::Connection& db = file.sqlite();
    Status steps = db.Exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
    if (steps) steps = db.UseDurableWal(kBusyTimeoutMs);
    if (steps) steps = db.Exec("BEGIN");
    if (steps) steps = db.Exec(layout::CreateTables(db::SqliteDialect()).c_str());
    if (steps) steps = WriteCompanySetup(file, definition);
    if (steps) steps = db.Exec("COMMIT");
    // Everything goes into the file itself before it is renamed into place: a log left beside
    // the temporary name would not follow it.
    if (steps) steps = CheckpointWhole(db);
    StorageProblem problem = steps ? StorageProblem::Other : LastStorageProblem(db);
    if (steps) steps = file.Close();
    std::error_code error;
    if (steps && (std::filesystem::exists(building.string() + "-wal", error) || error)) {
        steps = Error{"its log could not be written back into it"};
    }
    if (steps) return {};
    return problem == StorageProblem::Other
               ? Error{"Could not create the company: " + steps.error()}
               : CreateError(folder, problem, folder, steps.error());
}
}  // namespace

namespace {
// What can be refused before anything is made.
Status CheckNewCompany(const std::filesystem::path& folder, const CompanyDefinition& definition) {
    if (definition.name.empty()) return Error{"A company needs a name"};
    if (definition.qty_decimals < 0 || definition.qty_decimals > 6 ||
        definition.unit_decimals < 0 || definition.unit_decimals > 6) {
        return Error{"Decimal places must be between 0 and 6"};
    }
    if (folder.empty()) return Error{"A company needs a folder"};
    std::filesystem::path file_in_the_way = FileInPlaceOfFolder(folder);
    if (!file_in_the_way.empty()) {
        return Error{"Could not create " + folder.string() + ": " + file_in_the_way.string() +
                     " is a file, not a folder"};
    }
    std::error_code error;
    if (std::filesystem::exists(SetupFileOf(folder), error)) {
        return Error{folder.string() + " already holds a company"};
    }
    return {};
}

// The folders up to the company's that did not exist, made with the company's mode; a failed
// creation removes these and no others.
class MadeFolders {
  public:
    explicit MadeFolders(const std::filesystem::path& folder) {
        std::error_code error;
        existing_ = folder.lexically_normal();
        if (!existing_.has_filename()) existing_ = existing_.parent_path();
        while (!existing_.empty() && std::filesystem::status(existing_, error).type() ==
                                         std::filesystem::file_type::not_found) {
            made_.push_back(existing_);  // innermost first
            if (existing_ == existing_.parent_path()) break;
            existing_ = existing_.parent_path();
        }
        if (existing_.empty()) existing_ = ".";
    }
    // 0, or the errno of the first folder that could not be made.
    int Make() {
        for (auto part = made_.rbegin(); part != made_.rend(); ++part) {
            if (::mkdir(part->c_str(), kCompanyFolderMode) != 0 && errno != EEXIST) return errno;
        }
        return 0;
    }
    void Unmake() const {
        std::error_code ignored;
        for (const std::filesystem::path& part : made_)
            std::filesystem::remove(part, ignored);  // only ever an empty folder
    }
    // The innermost folder that was there before.
    const std::filesystem::path& existing() const { return existing_; }

  private:
    std::vector<std::filesystem::path> made_;
    std::filesystem::path existing_;
};

// The company file, built under a name of its own and renamed into place once whole.
Status MakeCompanyFile(const std::filesystem::path& folder, const CompanyDefinition& definition) {
    std::filesystem::path building = folder / ("setup.dta.new" + std::to_string(::getpid()));
    auto remove_building = [&] {
        std::error_code ignored;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(building.string() + suffix, ignored);
    };
    remove_building();
    // Made here rather than by SQLite, with the company's mode; its logs take the same mode.
    int made_file =
        ::open(building.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCompanyFileMode);
    if (made_file < 0) {
        int why = errno;
        return CreateError(folder, db::ClassifySystemError(why), folder, std::strerror(why));
    }
    ::close(made_file);
    Status built = BuildCompanyFile(folder, building, definition);
    if (!built) {
        remove_building();
        return built;
    }
    std::error_code error;
    std::filesystem::rename(building, SetupFileOf(folder), error);
    if (error) {
        remove_building();
        return CreateError(folder, db::ClassifySystemError(error.value()), folder,
                           "the file " + SetupFileOf(folder).string() + " could not be made");
    }
    // Only a folder entry on the disk makes the company survive a power cut.
    if (Status synced = SyncFolder(folder); !synced) {
        std::filesystem::remove(SetupFileOf(folder), error);
        return CreateError(folder, StorageProblem::Other, folder, synced.error());
    }
    return {};
}
}  // namespace

Status CreateCompany(const std::filesystem::path& folder, const CompanyDefinition& definition) {
    if (Status checked = CheckNewCompany(folder, definition); !checked) return checked;
    MadeFolders folders(folder);
    if (int why = folders.Make(); why != 0) {
        folders.Unmake();
        return CreateError(folder, db::ClassifySystemError(why), folders.existing(),
                           std::strerror(why));
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) {
        int why = errno;
        folders.Unmake();
        return CreateError(folder, db::ClassifySystemError(why), folder, std::strerror(why));
    }
    if (definition.server.empty()) {
        if (Status local = CheckNotOnNetworkShare(folder); !local) {
            folders.Unmake();
            return Error{"Could not create " + folder.string() + ": " + local.error()};
        }
    }
    Status built = definition.server.empty() ? MakeCompanyFile(folder, definition)
                                             : BuildServerCompany(folder, definition);
    if (!built) {
        folders.Unmake();
        return built;
    }
    if (definition.server.empty()) ::mkdir((folder / "Locks").c_str(), kCompanyFolderMode);
    return {};
}

Status CheckNotOnNetworkShare(const std::filesystem::path& folder) {
    Result<std::string> share = NetworkShareOf(folder);
    if (!share) return Error{Describe(folder, "cannot be written: " + share.error())};
    if (share->empty()) return {};
    return Error{Describe(
        folder, "cannot be written: its folder is on a network share (" + share.value() +
                    "), and a company file is for the programs of one computer. For several "
                    "computers, move the company to a server company: torvadin-company "
                    "migrate-to-server")};
}

Result<db::sqlite::Connection> OpenCompanyFile(const std::filesystem::path& folder,
                                               bool read_only) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        return Error{FolderTrouble(folder)};
    }
    std::filesystem::path file = SetupFileOf(folder);
    if (!std::filesystem::is_regular_file(file, error)) {
        return Error{"The folder " + folder.string() + " holds no " + kSetupFileName};
    }
    // The company is written through a log beside the file, so the folder must be writable too.
    if (!read_only && (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0 ||
                       ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)) {
        return Error{Describe(folder, "cannot be written: the folder or " +
                                          std::string(kSetupFileName) + " is read-only")};
    }
    Result<db::sqlite::Connection> db = db::sqlite::Connection::Open(
        file.string(), read_only ? db::sqlite::Connection::Mode::ReadOnly
                                 : db::sqlite::Connection::Mode::ReadWrite);
    if (!db) return Error{Describe(folder, "could not be opened: " + db.error())};
    // Without the wait the file still works; a writer busy elsewhere is then reported at once.
    (void)db->Exec(("PRAGMA busy_timeout=" + std::to_string(kBusyTimeoutMs)).c_str());
    Result<std::int64_t> id = PragmaNumber(db.value(), "PRAGMA application_id");
    if (!id) {
        return OpenError(folder, db.value(), read_only,
                         "is damaged or not company data (" + id.error() + ")");
    }
    if (id.value() != kApplicationId) return Error{Describe(folder, "is not company data")};
    Result<std::int64_t> version = PragmaNumber(db.value(), "PRAGMA user_version");
    if (!version) {
        return OpenError(folder, db.value(), read_only, "could not be read: " + version.error());
    }
    if (version.value() > kCompanySchemaVersion) {
        return Error{Describe(folder, "was written by a newer version of this program")};
    }
    if (version.value() < kCompanySchemaVersion && !read_only) {
        Status upgraded = Upgrade(db.value());
        if (!upgraded) return Error{Describe(folder, "could not be upgraded: " + upgraded.error())};
    }
    Status settings = db->Exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL");
    if (!settings) {
        return OpenError(folder, db.value(), read_only, "could not be opened: " + settings.error());
    }
    // The first read of a write-ahead-logged file needs its shared-memory file: a folder that
    // cannot hold one fails here, before anything is written.
    Result<std::int64_t> users = PragmaNumber(db.value(), "SELECT count(*) FROM users");
    if (!users) {
        bool damaged = LastStorageProblem(db.value()) == StorageProblem::Damaged;
        return OpenError(folder, db.value(), read_only,
                         (damaged ? "is damaged (" : "could not be read (") + users.error() + ")");
    }
    return db;
}

Result<db::sqlite::Connection> OpenCompanyForChange(const std::filesystem::path& folder) {
    Result<db::sqlite::Connection> db = OpenCompanyFile(folder);
    if (!db) return db;
    // quick_check reads every page of every table, which the open above does not.
    Result<db::sqlite::Statement> check = db->Prepare("PRAGMA quick_check(1)");
    Result<bool> row = check ? check->Step() : Result<bool>(Error{check.error()});
    if (!row) {
        bool damaged = LastStorageProblem(db.value()) == StorageProblem::Damaged;
        return OpenError(folder, db.value(), false,
                         (damaged ? "is damaged (" : "could not be checked (") + row.error() + ")");
    }
    std::string verdict = row.value() ? OneLine(check->ColumnText(0)) : "no answer";
    if (verdict != "ok") {
        return Error{
            Describe(folder, "is damaged (integrity check: " + verdict + "); nothing was changed")};
    }
    return db;
}

Result<CompanySummary> ReadCompanySummary(const std::filesystem::path& folder) {
    Result<std::unique_ptr<db::Database>> db = OpenCompany(folder, Access::Read);
    if (!db) return Error{db.error()};
    Result<db::Statement> query =
        (*db)->Prepare("SELECT company_name, data_version FROM setup WHERE id = 1");
    if (!query) return Error{query.error()};
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    if (!row.value()) return Error{Describe(folder, "has no set-up record")};
    return CompanySummary{std::string(query->ColumnText(0)), std::string(query->ColumnText(1))};
}

}  // namespace ovrin::sdo
