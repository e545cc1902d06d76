#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ovrin {

// A file as the system knows it, whatever the name it is reached by: another file put at the
// same path has another identity, and a link to it has the same one.
struct FileIdentity {
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path, links followed; nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Whether the two paths name one file: the same file now, or the same place once made.
bool SameFile(const std::filesystem::path& one, const std::filesystem::path& other);

}  // namespace ovrin
