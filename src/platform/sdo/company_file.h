#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "company_layout.h"
#include "platform/base/result.h"
#include "platform/db/sqlite_connection.h"

namespace ovrin::sdo {

// The file that marks a folder as company data; it is the company's one SQLite database.
inline constexpr const char* kSetupFileName = "setup.dta";
// The layout of the company database this build writes. Older files are brought up to it.
inline constexpr int kCompanySchemaVersion = layout::kLatest;
// The mode of what the company's users share (its file, a server company's connection file, the
// files the tools write beside them), less the umask: owner and group, so clerks sharing it
// through a group can, and no one else.
inline constexpr unsigned kSharedFileMode = 0660;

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
    // Empty: the company is an SQLite file in its folder. Otherwise libpq's connection text of
    // an empty PostgreSQL database to hold it ("host=... dbname=..."); the folder then holds
    // only the file that names it.
    std::string server;
};

// The company's name and data version, read without signing in.
struct CompanySummary {
    std::string name;
    std::string data_version;
};

std::filesystem::path SetupFileOf(const std::filesystem::path& folder);

// Creates the company in folder (made when missing), or on the server the definition names.
// Fails, touching nothing, when the folder already holds a company. The database is built under a
// temporary name and renamed into place, so a crash never leaves half a company behind; when it
// fails, the folders it made are removed again (never one that was there before).
Status CreateCompany(const std::filesystem::path& folder, const CompanyDefinition& definition);

// Opens an existing company database. Never creates or overwrites anything: a missing folder, a
// file where the folder should be, a folder without setup.dta, a read-only folder, a full disk, a
// damaged file or one that is not company data fail with a clear message.
Result<db::sqlite::Connection> OpenCompanyFile(const std::filesystem::path& folder,
                                               bool read_only = false);

// OpenCompanyFile for a change, after checking the whole file (SQLite's quick_check): damage that
// the open itself does not read, in any table, is refused before anything is written.
Result<db::sqlite::Connection> OpenCompanyForChange(const std::filesystem::path& folder);

// Refuses a folder on a network share (see NetworkShareOf) for writing a company file, with a
// message that names the folder, its file system and the server company that several computers can
// share.
Status CheckNotOnNetworkShare(const std::filesystem::path& folder);

// What kept a company file from being read or written, where the user can do something about it.
using StorageProblem = db::FileProblem;
// The problem behind the last failed call on db.
StorageProblem LastStorageProblem(const db::sqlite::Connection& db);

// The message for a write to the company in folder that failed with problem: named by it, or
// with detail (the failure's own text) when it is none of those.
Error CompanyWriteError(const std::filesystem::path& folder, StorageProblem problem,
                        const std::string& detail);

Result<CompanySummary> ReadCompanySummary(const std::filesystem::path& folder);

}  // namespace ovrin::sdo
