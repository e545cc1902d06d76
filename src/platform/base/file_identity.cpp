/*
 * Decides whether two paths reach one file. It first compares the device and inode that stat
 * reports, then compares resolved paths, so a file not yet made can still match.
 */
#include "file_identity.h"

#include <sys/stat.h>

#include <system_error>

namespace ovrin {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uintmax_t>(status.st_dev),
                        static_cast<std::uintmax_t>(status.st_ino)};
}

bool SameFile(const std::filesystem::path& one, const std::filesystem::path& other) {
    std::optional<FileIdentity> first = IdentityOf(one);
    // A missing first file gives no identity, and that never counts as a match, so two absent
    // paths fall through to the path comparison.
    if (first && first == IdentityOf(other)) return true;
    std::error_code error;
    std::filesystem::path place = std::filesystem::weakly_canonical(one, error);
    if (error) return false;
    // An error resolving either side means not the same file.
    return place == std::filesystem::weakly_canonical(other, error) && !error;
}

}  // namespace ovrin
