/*
 * File helpers built on POSIX calls: reading a whole file, writing one by temporary file, fsync
 * and rename, making a folder path, and flushing a folder's entries. WriteWholeFile creates a
 * fresh temporary beside the target and copies the old file's group and mode onto it. It then
 * writes and syncs the temporary, renames it over the target and syncs the parent folder through
 * SyncFolder. Failures return an Error naming the path and errno's text, and a failed write
 * removes the temporary it made.
 */
#include "whole_file.h"

#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

namespace ovrin {

namespace {
// errno is read when this is called, so callers build the error before close or unlink can change
// errno.
Error SystemError(const std::string& what, const std::filesystem::path& path) {
    return Error{what + " " + path.string() + ": " + std::strerror(errno)};
}

// The process id plus a random number makes it unlikely that two writers pick the same name;
// O_EXCL below refuses a name that already exists.
std::string TemporarySuffix() {
    std::random_device device;
    return ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(device());
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop sends the rest; EINTR, an
        // interruption before anything was written, is tried again.
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

Status SyncFolder(const std::filesystem::path& folder) {
    // parent_path of a bare file name is empty, which means the current folder.
    const std::filesystem::path where = folder.empty() ? "." : folder;
    int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SystemError("Could not open", where);
    if (::fsync(fd) != 0) {
        Error error = SystemError("Could not flush", where);
        ::close(fd);
        return error;
    }
    ::close(fd);
    return {};
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemError("Could not open", path);
    return InputFile::Adopt(fd, path.string(), InputFile::kNoLimit).ReadRest();
}

Status MakeFolders(const std::filesystem::path& folder, unsigned mode) {
    std::filesystem::path made;
    // Each prefix of the path is created in turn; EEXIST for one already there is not a failure.
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return SystemError("Could not make the folder", made);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return SystemError("Could not make the folder", folder);
    // Only ever takes access away from a folder that was there: what mode does not grant.
    if (info.st_uid == ::geteuid() && (info.st_mode & 07777 & ~static_cast<mode_t>(mode)) != 0)
        ::chmod(folder.c_str(), info.st_mode & 07777 & static_cast<mode_t>(mode));
    return {};
}

Status WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
    std::filesystem::path temporary = path;
    temporary += TemporarySuffix();
    // O_CREAT with O_EXCL fails rather than opening a file that already has the temporary name.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    if (fd < 0) return SystemError("Could not create", temporary);
    // A file that is replaced keeps its own mode and group: a rewrite never opens it to more
    // readers, nor shuts out the group that shares it.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        struct stat made {};
        // A uid of -1 leaves the owner as it is and changes only the group; if that fails, the
        // write is refused.
        if (::fstat(fd, &made) == 0 && made.st_gid != existing.st_gid &&
            ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
            Error error = SystemError("Could not keep the group of", path);
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        ::fchmod(fd, existing.st_mode & 07777);
    }
    // The data is synced before the rename, so the file's name never points at content that is not
    // yet on disk.
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        Error error = SystemError("Could not write", temporary);
        ::close(fd);
        ::unlink(temporary.c_str());
        return error;
    }
    ::close(fd);
    // rename replaces the target in one step only within one file system, which is why the
    // temporary sits beside the file.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        Error error = SystemError("Could not replace", path);
        ::unlink(temporary.c_str());
        return error;
    }
    // The new content is in place either way; only its surviving a power cut is in doubt.
    (void)SyncFolder(path.parent_path());
    return {};
}

}  // namespace ovrin
