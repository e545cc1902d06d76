#include "company_store.h"

#include "dialect.h"
#include "password_hash.h"
#include "platform/db/sqlite_database.h"
#include "server_company.h"

namespace ovrin::sdo {

namespace {
db::SqliteDatabase* AsSqlite(db::Database& db) {
    return db.kind() == db::Kind::Sqlite ? static_cast<db::SqliteDatabase*>(&db) : nullptr;
}
}  // namespace

bool IsServerCompany(const std::filesystem::path& folder) {
    return !folder.empty() && IsServerCompanyFile(SetupFileOf(folder));
}

Result<std::unique_ptr<db::Database>> OpenCompany(const std::filesystem::path& folder,
                                                  Access access) {
    if (IsServerCompany(folder)) return OpenServerCompany(folder, access == Access::Read);
    // Anything else, a missing file included, is the SQLite file's to judge and explain.
    Result<sql::Database> file = access == Access::Change
                                     ? OpenCompanyForChange(folder)
                                     : OpenCompanyFile(folder, access == Access::Read);
    if (!file) return Error{file.error()};
    return std::unique_ptr<db::Database>(
        std::make_unique<db::SqliteDatabase>(std::move(file.value())));
}

Status SetUserPassword(db::Database& db, const std::string& user, const std::string& password) {
    if (user.empty()) return Error{"A user needs a name"};
    Result<std::string> hash = HashPassword(password);
    if (!hash) return Error{hash.error()};
    Result<db::Statement> upsert = db.Prepare(dialect::UpsertUser(db.kind()));
    if (!upsert) return Error{upsert.error()};
    upsert->Bind(1, user).Bind(2, hash.value());
    return upsert->Run();
}

Status WriteCompanySetup(db::Database& db, const CompanyDefinition& definition) {
    Result<db::Statement> setup = db.Prepare(
        "INSERT INTO setup(id, company_name, data_version, stock_qtydp, stock_unitdp,"
        " allow_negative_stock) VALUES (1, ?1, ?2, ?3, ?4, ?5)");
    if (!setup) return Error{setup.error()};
    setup->Bind(1, definition.name)
        .Bind(2, definition.data_version)
        .Bind(3, definition.qty_decimals)
        .Bind(4, definition.unit_decimals)
        .Bind(5, definition.allow_negative_stock ? 1 : 0);
    Status steps = setup->Run();
    for (const CompanyUser& user : definition.users) {
        if (steps) steps = SetUserPassword(db, user.name, user.password);
    }
    return steps;
}

StorageProblem LastStorageProblem(db::Database& db) {
    db::SqliteDatabase* file = AsSqlite(db);
    return file ? LastStorageProblem(file->sqlite()) : StorageProblem::Other;
}

Error CompanyWriteError(const std::filesystem::path& folder, db::Database& db,
                        const std::string& detail) {
    if (db::SqliteDatabase* file = AsSqlite(db))
        return CompanyWriteError(folder, file->sqlite(), detail);
    return Error{"The company data in " + folder.string() + " could not be written: " + detail};
}

}  // namespace ovrin::sdo
