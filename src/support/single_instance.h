#pragma once

#include <filesystem>
#include <string>

#include "platform/base/file_lock.h"
#include "platform/base/result.h"

namespace ovrin {

// The message shown when a second copy of the program starts.
std::string AlreadyRunningMessage();

// Holds the program's one-copy lock in the configuration folder for as long as it lives. Fails
// with AlreadyRunningMessage() when another running copy holds it; a crashed copy holds nothing.
Result<FileLock> ClaimSingleInstance(const std::filesystem::path& config_folder);

}  // namespace ovrin
