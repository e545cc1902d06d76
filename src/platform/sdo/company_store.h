#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "company_file.h"
#include "platform/base/result.h"
#include "platform/db/database.h"

namespace ovrin::sdo {

// What a company is opened for: reading only, writing, a change worth checking the whole
// company file for damage first (an import), or such a change that moves the company off its
// file onto a server, which a company file on a network share may take.
enum class Access { Read, Write, Change, Move };

// Opens the company in folder whichever backend holds it: the SQLite file setup.dta, or the
// server its setup.dta names. Never creates or overwrites anything. A company file on a network
// share is opened for reading whatever the access but a move, and refuses every write with
// CheckNotOnNetworkShare's message.
Result<std::unique_ptr<db::Database>> OpenCompany(const std::filesystem::path& folder,
                                                  Access access);

// true when folder's setup.dta names a server rather than being the company's SQLite file.
bool IsServerCompany(const std::filesystem::path& folder);

// Writes a new company's set-up row and its users into freshly made tables, inside the caller's
// transaction.
Status WriteCompanySetup(db::Database& db, const CompanyDefinition& definition);

// Adds a user, or gives an existing one a new password. Only a salted slow hash is stored.
Status SetUserPassword(db::Database& db, const std::string& user, const std::string& password);

// The longest user name, in characters.
inline constexpr std::size_t kLongestUserName = 30;
// Why name cannot be a user's name: empty, too long, not UTF-8 or holding a control character.
Status CheckUserName(const std::string& name);

// The company's users, by name, in the order they were added. Names compare ignoring ASCII case.
Result<std::vector<std::string>> ListUsers(const std::filesystem::path& folder);
// Adds a user; a name in use (in any case) is refused.
Status AddUser(const std::filesystem::path& folder, const std::string& name,
               const std::string& password);
// Gives an existing user a new password.
Status ChangeUserPassword(const std::filesystem::path& folder, const std::string& name,
                          const std::string& password);
// Removes a user; the company's last user is refused.
Status RemoveUser(const std::filesystem::path& folder, const std::string& name);

// What kept db from being written, where the user can do something about it (SQLite files only:
// a server reports its own reasons).
StorageProblem LastStorageProblem(db::Database& db);
Error CompanyWriteError(const std::filesystem::path& folder, db::Database& db,
                        const std::string& detail);

}  // namespace ovrin::sdo
