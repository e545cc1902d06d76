#pragma once

#include <filesystem>
#include <string>

#include "result.h"

namespace ovrin {

// Reads a file's bytes exactly as stored.
Result<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes the bytes to a temporary name beside the file, flushes them to disk and renames the
// temporary over the file, so readers see the old content or the new one, never a mixture. A
// replaced file keeps its mode and its group (refused when the group cannot be kept); a new one
// is made mode less the umask.
Status WriteWholeFile(const std::filesystem::path& path, std::string_view bytes,
                      unsigned mode = 0644);

// Flushes the folder's entries to disk: a file renamed into it is only durable after that.
Status SyncFolder(const std::filesystem::path& folder);

// Makes the folder and those above it that are missing, each with mode less the umask; a folder
// that was there and that this user owns loses what mode does not grant.
Status MakeFolders(const std::filesystem::path& folder, unsigned mode);

}  // namespace ovrin
