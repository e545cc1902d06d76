/*
 * Checks for a non-folder entry, and reads and writes whole files through the platform whole-file
 * routines.
 */
#include "text_file.h"

#include <filesystem>
#include <system_error>

#include "platform/base/whole_file.h"

namespace ovrin {

bool FileExists(const std::string& path) {
    std::error_code error;
    // With the error_code overload, a missing or unreadable path yields false instead of an
    // exception.
    auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

Result<std::string> ReadTextFile(const std::string& path) {
    return ReadWholeFile(path);
}

Status WriteTextFile(const std::string& path, const std::string& text, unsigned mode) {
    return WriteWholeFile(path, text, mode);
}

}  // namespace ovrin
