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
