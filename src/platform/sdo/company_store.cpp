/*
 * Opens a company through whichever backend holds it, and manages its users on top of that.
 * OpenCompany chooses between the server and the SQLite file; a file on a network share is opened
 * read-only, with every write refused. Each user operation opens the company for writing and runs
 * inside ChangeUsers's single transaction. Names are found through StoredUserName, which matches
 * ignoring case and locks the rows it reads, and passwords are written only through
 * SetUserPassword, which checks the name and stores a hash. Write failures become messages through
 * CompanyWriteError, using what the database reports about its file.
 */
#include "company_store.h"

#include <functional>

#include "dialect.h"
#include "password_hash.h"
#include "platform/base/utf8.h"
#include "platform/db/sqlite_database.h"
#include "server_company.h"

namespace ovrin::sdo {

// An empty folder is never a server company, and the setup file is not looked at then.
bool IsServerCompany(const std::filesystem::path& folder) {
    return !folder.empty() && IsServerCompanyFile(SetupFileOf(folder));
}

Result<std::unique_ptr<db::Database>> OpenCompany(const std::filesystem::path& folder,
                                                  Access access) {
    // Only a Read opens the server read-only; Write, Change and Move all open it for writing.
    if (IsServerCompany(folder)) return OpenServerCompany(folder, access == Access::Read);
    // Anything else, a missing file included, is the SQLite file's to judge and explain.
    Status local = access == Access::Read || access == Access::Move
                       ? Status{}
                       : CheckNotOnNetworkShare(folder);
    // Read and Move skip the network-share check, so local is always fine for them, and a Move of
    // a file on a share still opens for change. For a Write on a share, local fails, so changing
    // is false and the file opens read-only.
    const bool changing = local && (access == Access::Change || access == Access::Move);
    // Change and Move go through OpenCompanyForChange. Every other case opens the file plainly,
    // read-only for a Read or when the share check failed.
    Result<db::sqlite::Connection> file =
        changing ? OpenCompanyForChange(folder)
                 : OpenCompanyFile(folder, access == Access::Read || !local);
    if (!file) return Error{file.error()};
    auto db = std::make_unique<db::SqliteDatabase>(std::move(file.value()));
    // The refusal carries CheckNotOnNetworkShare's own message, so any later write fails with the
    // reason.
    if (!local) db->RefuseWrites(local.error());
    return std::unique_ptr<db::Database>(std::move(db));
}

// The checks run in this order so that characters are counted only in text already known to be
// valid UTF-8. The byte loop then lets every byte of a multi-byte character (0x80 and up) through
// and catches only ASCII controls.
Status CheckUserName(const std::string& name) {
    if (name.empty()) return Error{"A user needs a name"};
    if (!IsValidUtf8(name)) return Error{"The user name " + name + " is not valid UTF-8"};
    if (CountCharacters(name) > kLongestUserName) {
        return Error{"The user name " + name + " is longer than " +
                     std::to_string(kLongestUserName) + " characters"};
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return Error{"A user name may not hold a control character"};
    }
    return {};
}

// The name is checked before anything is hashed or prepared. The hash, not the password, is bound
// as the second parameter of the dialect's upsert.
Status SetUserPassword(db::Database& db, const std::string& user, const std::string& password) {
    if (Status named = CheckUserName(user); !named) return named;
    Result<std::string> hash = HashPassword(password);
    if (!hash) return Error{hash.error()};
    Result<db::Statement> upsert = db.Prepare(dialect::UpsertUser(db.dialect()));
    if (!upsert) return Error{upsert.error()};
    upsert->Bind(1, user).Bind(2, hash.value());
    return upsert->Run();
}

// Writes the single set-up row with id 1, then each user in order. The first failure skips the
// users after it and is what is returned. No transaction is begun here, so undoing a partial write
// is left to the caller.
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

namespace {
// The user's name as stored, found ignoring case; "" when there is none.
Result<std::string> StoredUserName(db::Database& db, const std::string& name) {
    // SameName makes the match ignore case as the dialect defines it, and LockRows adds the
    // dialect's row-locking clause to the query.
    Result<db::Statement> query =
        db.Prepare("SELECT name FROM users WHERE " + db.dialect().SameName("name", 1) +
                   db.dialect().LockRows("users"));
    if (!query) return Error{query.error()};
    query->Bind(1, name);
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    // Returns the stored spelling, which may differ in case from name: looking up "admin" when
    // "Admin" is stored gives "Admin".
    return row.value() ? std::string(query->ColumnText(0)) : std::string();
}

std::string NoSuchUser(const std::filesystem::path& folder, const std::string& name) {
    return "The company in " + folder.string() + " has no user named " + name;
}

// Runs change on the company in one write transaction: all of it is kept, or none.
Status ChangeUsers(const std::filesystem::path& folder,
                   const std::function<Status(db::Database&)>& change) {
    // Opened for Write, so a company file on a network share fails at its first write with the
    // share message.
    Result<std::unique_ptr<db::Database>> db = OpenCompany(folder, Access::Write);
    if (!db) return Error{db.error()};
    Result<db::Transaction> transaction = db::Transaction::Begin(**db);
    // Failures to begin or commit go through CompanyWriteError, so the file's storage problem is
    // named. A failure from change is returned as it is, without committing.
    if (!transaction) return CompanyWriteError(folder, **db, transaction.error());
    Status changed = change(**db);
    if (!changed) return changed;
    Status committed = transaction->Commit();
    if (!committed) return CompanyWriteError(folder, **db, committed.error());
    return {};
}
}  // namespace

Result<std::vector<std::string>> ListUsers(const std::filesystem::path& folder) {
    Result<std::unique_ptr<db::Database>> db = OpenCompany(folder, Access::Read);
    if (!db) return Error{db.error()};
    // Ordered by id; an empty users table gives an empty list.
    Result<db::Statement> query = (*db)->Prepare("SELECT name FROM users ORDER BY id");
    if (!query) return Error{query.error()};
    std::vector<std::string> names;
    for (;;) {
        Result<bool> row = query->Step();
        if (!row) return Error{row.error()};
        if (!row.value()) return names;
        names.emplace_back(query->ColumnText(0));
    }
}

Status AddUser(const std::filesystem::path& folder, const std::string& name,
               const std::string& password) {
    // The name is checked before the company is opened, so a bad name never opens or locks
    // anything.
    if (Status named = CheckUserName(name); !named) return named;
    return ChangeUsers(folder, [&](db::Database& db) -> Status {
        Result<std::string> stored = StoredUserName(db, name);
        if (!stored) return Error{stored.error()};
        // A match in any case is a clash, and the message names the existing spelling.
        if (!stored->empty()) {
            return Error{"The company in " + folder.string() + " already has a user named " +
                         stored.value()};
        }
        return SetUserPassword(db, name, password);
    });
}

Status ChangeUserPassword(const std::filesystem::path& folder, const std::string& name,
                          const std::string& password) {
    return ChangeUsers(folder, [&](db::Database& db) -> Status {
        Result<std::string> stored = StoredUserName(db, name);
        if (!stored) return Error{stored.error()};
        if (stored->empty()) return Error{NoSuchUser(folder, name)};
        // The stored spelling is passed on, so the password goes to the row found, whatever case
        // name was given in.
        return SetUserPassword(db, stored.value(), password);
    });
}

Status RemoveUser(const std::filesystem::path& folder, const std::string& name) {
    return ChangeUsers(folder, [&](db::Database& db) -> Status {
        // Every user's row is locked first, so two removals at once cannot leave none.
        Result<db::Statement> all =
            db.Prepare("SELECT id FROM users" + db.dialect().LockRows("users"));
        if (!all) return Error{all.error()};
        // Counts every locked row, including the user about to be removed.
        std::size_t users = 0;
        for (;;) {
            Result<bool> row = all->Step();
            if (!row) return Error{row.error()};
            if (!row.value()) break;
            ++users;
        }
        Result<std::string> stored = StoredUserName(db, name);
        if (!stored) return Error{stored.error()};
        if (stored->empty()) return Error{NoSuchUser(folder, name)};
        // With only "Admin" stored, removing "admin" finds "Admin", counts 1 and is refused; with
        // two users it goes ahead. An unknown name is reported as such before the count is judged.
        if (users <= 1) {
            return Error{stored.value() + " is the only user of the company in " + folder.string() +
                         "; add another user before removing it"};
        }
        // The delete matches ignoring case, as the lookup did, so the row found is the row
        // removed.
        Result<db::Statement> remove =
            db.Prepare("DELETE FROM users WHERE " + db.dialect().SameName("name", 1));
        if (!remove) return Error{remove.error()};
        remove->Bind(1, name);
        return remove->Run();
    });
}

StorageProblem LastStorageProblem(db::Database& db) {
    // A database that reports no file problem, such as a server, gives Other.
    return db.LastFileProblem().value_or(StorageProblem::Other);
}

Error CompanyWriteError(const std::filesystem::path& folder, db::Database& db,
                        const std::string& detail) {
    return CompanyWriteError(folder, LastStorageProblem(db), detail);
}

}  // namespace ovrin::sdo
