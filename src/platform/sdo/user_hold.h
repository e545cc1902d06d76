#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/file_lock.h"
#include "platform/db/database.h"

namespace ovrin::sdo {

// Marks the user name as signed in for as long as db stays open, or fails with FileLock::kInUse
// when another connection holds it. A company file is marked by a lock file in its folder's
// Locks folder (the FileLock returned); a server company by a session-level advisory lock on the
// server, keyed by the user's id, which the server drops when the connection ends however it
// ends (the FileLock returned is then an empty one).
Result<FileLock> HoldUserName(db::Database& db, const std::filesystem::path& folder,
                              const std::string& user_name, std::int64_t user_id);

}  // namespace ovrin::sdo
