#pragma once

#include <sys/types.h>

#include <filesystem>

namespace ovrin::testing {

// Whether process pid holds a POSIX lock (as SQLite takes them) on the file, by /proc/locks.
bool HoldsLockOn(pid_t pid, const std::filesystem::path& file);

}  // namespace ovrin::testing
