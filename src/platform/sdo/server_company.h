#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "company_layout.h"
#include "platform/base/result.h"
#include "platform/db/database.h"
#include "platform/pg/server_settings.h"

namespace ovrin::sdo {

struct CompanyDefinition;

// A company whose data is on a PostgreSQL server keeps, in place of the SQLite file, a small
// text file of the same name (setup.dta) that names the server. Its first line tells it apart
// from an SQLite file, which starts with "SQLite format 3".
inline constexpr std::string_view kServerFileFirstLine =
    "# Ovrin Torvadin company data on a PostgreSQL server";
// The layout of the company tables on a server this build writes; older ones are brought up to
// it when the company is opened for writing.
inline constexpr int kServerSchemaVersion = layout::kLatest;

// true when the file is a server company file (by its first bytes).
bool IsServerCompanyFile(const std::filesystem::path& file);
// A company's setup.dta when it names a server, read as a company file is always read: through
// SQLite, so that no lock of a company file this process holds goes with the read.
Result<std::string> ReadCompanySetupFile(const std::filesystem::path& file);

// The file's text: the first line, then one keyword=value line per setting.
std::string ServerCompanyFileText(const pg::ServerSettings& settings);
Result<pg::ServerSettings> ReadServerCompanyFile(const std::filesystem::path& file);
// The text of such a file, read as ReadServerCompanyFile reads it; file names it in messages.
Result<pg::ServerSettings> ParseServerCompanyFile(std::string_view text,
                                                  const std::filesystem::path& file);

// Connects to the company's server and checks its tables: missing tables or a newer layout are
// refused; an older layout is upgraded unless read_only.
Result<std::unique_ptr<db::Database>> OpenServerCompany(const std::filesystem::path& folder,
                                                        bool read_only);

// Connects to the database the settings name for making a company in it: one that already holds
// tables is refused, so no company is ever made over other data.
Result<std::unique_ptr<db::Database>> ConnectToEmptyDatabase(const pg::ServerSettings& settings);

// Makes the company tables at the current layout, inside the caller's transaction.
Status CreateServerTables(db::Database& db);

// Builds a new company on the server the definition names (definition.server), with its set-up
// record and users, and writes the company file into folder (which exists and holds none). On
// failure nothing stays behind, on the server or in the folder.
Status BuildServerCompany(const std::filesystem::path& folder, const CompanyDefinition& definition);

}  // namespace ovrin::sdo
