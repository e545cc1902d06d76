#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "company_file.h"
#include "platform/base/result.h"
#include "platform/db/database.h"

namespace ovrin::sdo {

// What a company is opened for: reading only, writing, or a change worth checking the whole
// company file for damage first (an import).
enum class Access { Read, Write, Change };

// Opens the company in folder whichever backend holds it: the SQLite file setup.dta, or the
// server its setup.dta names. Never creates or overwrites anything.
Result<std::unique_ptr<db::Database>> OpenCompany(const std::filesystem::path& folder,
                                                  Access access);

// true when folder's setup.dta names a server rather than being the company's SQLite file.
bool IsServerCompany(const std::filesystem::path& folder);

// Writes a new company's set-up row and its users into freshly made tables, inside the caller's
// transaction.
Status WriteCompanySetup(db::Database& db, const CompanyDefinition& definition);

// Adds a user, or gives an existing one a new password. Only a salted slow hash is stored.
Status SetUserPassword(db::Database& db, const std::string& user, const std::string& password);

// What kept db from being written, where the user can do something about it (SQLite files only:
// a server reports its own reasons).
StorageProblem LastStorageProblem(db::Database& db);
Error CompanyWriteError(const std::filesystem::path& folder, db::Database& db,
                        const std::string& detail);

}  // namespace ovrin::sdo
