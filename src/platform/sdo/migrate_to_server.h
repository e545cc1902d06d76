#pragma once

#include <filesystem>
#include <string>

#include "platform/base/result.h"

namespace ovrin::sdo {

// The name the SQLite file of a company moved to a server is kept under, beside setup.dta.
inline constexpr const char* kMovedSetupFileName = "setup.dta.sqlite";

// Copies the SQLite company in folder, every row with its id, to the empty PostgreSQL database
// that server names (libpq's connection text), then makes the folder name the server: its SQLite
// file is kept as setup.dta.sqlite and setup.dta becomes the file naming the server. A target
// that already holds data, a damaged company file or a company already on a server is refused;
// on failure the folder and the server are as they were. No one should be using the company
// while it moves.
Status MigrateToServer(const std::filesystem::path& folder, const std::string& server);

}  // namespace ovrin::sdo
