#include "company_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "password_hash.h"

namespace ovrin::sdo {

namespace {
// Marks our company databases apart from any other SQLite file ("OVRT").
constexpr std::int64_t kApplicationId = 0x4F565254;
constexpr int kBusyTimeoutMs = 10000;

constexpr const char* kSchema = R"sql(
CREATE TABLE setup(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    company_name TEXT NOT NULL,
    data_version TEXT NOT NULL,
    stock_qtydp INTEGER NOT NULL,
    stock_unitdp INTEGER NOT NULL,
    allow_negative_stock INTEGER NOT NULL DEFAULT 0,
    sales_department INTEGER NOT NULL DEFAULT 0,
    sales_nominal TEXT NOT NULL DEFAULT '4000',
    sales_taxcode INTEGER NOT NULL DEFAULT 1,
    base_currency INTEGER NOT NULL DEFAULT 0);
CREATE TABLE users(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL);
CREATE TABLE stock(
    id INTEGER PRIMARY KEY,
    stock_code TEXT NOT NULL UNIQUE COLLATE NOCASE,
    description TEXT NOT NULL DEFAULT '',
    sales_price REAL NOT NULL DEFAULT 0,
    last_purchase_price REAL NOT NULL DEFAULT 0,
    custom_1 TEXT NOT NULL DEFAULT '',
    custom_2 TEXT NOT NULL DEFAULT '',
    custom_3 TEXT NOT NULL DEFAULT '',
    web_publish INTEGER NOT NULL DEFAULT 0,
    qty_in_stock REAL NOT NULL DEFAULT 0);
CREATE TABLE stock_tran(
    id INTEGER PRIMARY KEY,
    stock_id INTEGER NOT NULL REFERENCES stock(id),
    stock_code TEXT NOT NULL,
    type INTEGER NOT NULL,
    date TEXT NOT NULL,
    reference TEXT NOT NULL DEFAULT '',
    details TEXT NOT NULL DEFAULT '',
    quantity REAL NOT NULL,
    cost_price REAL NOT NULL DEFAULT 0,
    posted_by TEXT NOT NULL,
    posted_at TEXT NOT NULL);
CREATE INDEX stock_tran_stock ON stock_tran(stock_id);
CREATE INDEX stock_tran_reference ON stock_tran(reference);
)sql";

// What each later layout adds to the one before, by the version it brings the file to.
constexpr const char* kVersion2 =
    "CREATE INDEX IF NOT EXISTS stock_tran_reference ON stock_tran(reference);"
    " PRAGMA user_version=2";

Result<std::int64_t> PragmaNumber(sql::Database& db, const char* pragma) {
    Result<sql::Statement> query = db.Prepare(pragma);
    if (!query) return Error{query.error()};
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    return row.value() ? query->ColumnInt(0) : 0;
}

std::string Describe(const std::filesystem::path& folder, const std::string& problem) {
    return "The company data in " + folder.string() + " " + problem;
}
}  // namespace

std::filesystem::path SetupFileOf(const std::filesystem::path& folder) {
    return folder / kSetupFileName;
}

Status SetUserPassword(sql::Database& db, const std::string& user, const std::string& password) {
    if (user.empty()) return Error{"A user needs a name"};
    Result<std::string> hash = HashPassword(password);
    if (!hash) return Error{hash.error()};
    Result<sql::Statement> upsert = db.Prepare(
        "INSERT INTO users(name, password_hash) VALUES (?1, ?2)"
        " ON CONFLICT(name) DO UPDATE SET password_hash = excluded.password_hash");
    if (!upsert) return Error{upsert.error()};
    upsert->Bind(1, user).Bind(2, hash.value());
    return upsert->Run();
}

Status CreateCompany(const std::filesystem::path& folder, const CompanyDefinition& definition) {
    if (definition.name.empty()) return Error{"A company needs a name"};
    if (definition.qty_decimals < 0 || definition.qty_decimals > 6 ||
        definition.unit_decimals < 0 || definition.unit_decimals > 6) {
        return Error{"Decimal places must be between 0 and 6"};
    }
    std::error_code error;
    if (std::filesystem::exists(SetupFileOf(folder), error)) {
        return Error{folder.string() + " already holds a company"};
    }
    std::filesystem::create_directories(folder, error);
    if (error) return Error{"Could not create " + folder.string() + ": " + error.message()};

    std::filesystem::path building = folder / ("setup.dta.new" + std::to_string(::getpid()));
    std::filesystem::remove(building, error);
    {
        Result<sql::Database> db =
            sql::Database::Open(building.string(), sql::Database::Mode::ReadWriteCreate);
        if (!db) return Error{db.error()};
        auto fail = [&](const std::string& why) {
            db.value() = sql::Database();
            std::filesystem::remove(building, error);
            return Error{"Could not create the company: " + why};
        };
        Status steps = db->Exec(("PRAGMA application_id=" + std::to_string(kApplicationId) +
                                 "; PRAGMA user_version=" + std::to_string(kCompanySchemaVersion))
                                    .c_str());
        if (steps) steps = db->UseDurableWal(kBusyTimeoutMs);
        if (steps) steps = db->Exec("BEGIN");
        if (steps) steps = db->Exec(kSchema);
        if (!steps) return fail(steps.error());
        Result<sql::Statement> setup = db->Prepare(
            "INSERT INTO setup(id, company_name, data_version, stock_qtydp, stock_unitdp,"
            " allow_negative_stock) VALUES (1, ?1, ?2, ?3, ?4, ?5)");
        if (!setup) return fail(setup.error());
        setup->Bind(1, definition.name)
            .Bind(2, definition.data_version)
            .Bind(3, definition.qty_decimals)
            .Bind(4, definition.unit_decimals)
            .Bind(5, definition.allow_negative_stock ? 1 : 0);
        steps = setup->Run();
        for (const CompanyUser& user : definition.users) {
            if (steps) steps = SetUserPassword(db.value(), user.name, user.password);
        }
        if (steps) steps = db->Exec("COMMIT");
        if (!steps) return fail(steps.error());
    }
    std::filesystem::rename(building, SetupFileOf(folder), error);
    if (error) {
        std::filesystem::remove(building, error);
        return Error{"Could not create " + SetupFileOf(folder).string()};
    }
    std::filesystem::create_directories(folder / "Locks", error);
    return {};
}

Result<sql::Database> OpenCompanyFile(const std::filesystem::path& folder, bool read_only) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        return Error{"The folder " + folder.string() + " does not exist"};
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
    Result<sql::Database> db = sql::Database::Open(
        file.string(), read_only ? sql::Database::Mode::ReadOnly : sql::Database::Mode::ReadWrite);
    if (!db) return Error{Describe(folder, "could not be opened: " + db.error())};
    (void)db->Exec(("PRAGMA busy_timeout=" + std::to_string(kBusyTimeoutMs)).c_str());
    Result<std::int64_t> id = PragmaNumber(db.value(), "PRAGMA application_id");
    if (!id) return Error{Describe(folder, "is damaged or not company data (" + id.error() + ")")};
    if (id.value() != kApplicationId) return Error{Describe(folder, "is not company data")};
    Result<std::int64_t> version = PragmaNumber(db.value(), "PRAGMA user_version");
    if (!version) return Error{Describe(folder, "could not be read: " + version.error())};
    if (version.value() > kCompanySchemaVersion) {
        return Error{Describe(folder, "was written by a newer version of this program")};
    }
    if (version.value() < 2 && !read_only) {
        Status upgraded = db->Exec(kVersion2);
        if (!upgraded) return Error{Describe(folder, "could not be upgraded: " + upgraded.error())};
    }
    Status settings = db->Exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL");
    if (!settings) return Error{Describe(folder, "could not be opened: " + settings.error())};
    // The first read of a write-ahead-logged file needs its shared-memory file: a folder that
    // cannot hold one fails here, before anything is written.
    Result<std::int64_t> users = PragmaNumber(db.value(), "SELECT count(*) FROM users");
    if (!users) return Error{Describe(folder, "could not be read: " + users.error())};
    return db;
}

Result<CompanySummary> ReadCompanySummary(const std::filesystem::path& folder) {
    Result<sql::Database> db = OpenCompanyFile(folder, true);
    if (!db) return Error{db.error()};
    Result<sql::Statement> query =
        db->Prepare("SELECT company_name, data_version FROM setup WHERE id = 1");
    if (!query) return Error{query.error()};
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    if (!row.value()) return Error{Describe(folder, "has no set-up record")};
    return CompanySummary{std::string(query->ColumnText(0)), std::string(query->ColumnText(1))};
}

}  // namespace ovrin::sdo
