#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/sqlite_db.h"

namespace ovrin::sdo {

// The file that marks a folder as company data; it is the company's one SQLite database.
inline constexpr const char* kSetupFileName = "setup.dta";
// The layout of the company database this build writes. Older files are brought up to it.
inline constexpr int kCompanySchemaVersion = 2;

struct CompanyUser {
    std::string name;
    std::string password;
};

// What a new company is made with.
struct CompanyDefinition {
    std::string name;
    int qty_decimals = 2;
    int unit_decimals = 2;
    std::string data_version = "31.0.378.0";
    bool allow_negative_stock = false;
    std::vector<CompanyUser> users{{"MANAGER", ""}};
};

// The company's name and data version, read without signing in.
struct CompanySummary {
    std::string name;
    std::string data_version;
};

std::filesystem::path SetupFileOf(const std::filesystem::path& folder);

// Creates the company in folder (made when missing). Fails, touching nothing, when the folder
// already holds a company. The database is built under a temporary name and renamed into place,
// so a crash never leaves half a company behind.
Status CreateCompany(const std::filesystem::path& folder, const CompanyDefinition& definition);

// Opens an existing company database. Never creates or overwrites anything: a missing folder, a
// folder without setup.dta, a damaged file or one that is not company data fail with a clear
// message.
Result<sql::Database> OpenCompanyFile(const std::filesystem::path& folder, bool read_only = false);

Result<CompanySummary> ReadCompanySummary(const std::filesystem::path& folder);

// Adds a user, or gives an existing one a new password. Only a salted slow hash is stored.
Status SetUserPassword(sql::Database& db, const std::string& user, const std::string& password);

}  // namespace ovrin::sdo
