/*
 * Wraps flock on a descriptor the object owns. TryAcquire opens or makes the file and takes an
 * exclusive lock without waiting. Closing the descriptor in Release, the destructor or a move
 * assignment drops the lock.
 */
#include "file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace ovrin {

Result<FileLock> FileLock::TryAcquire(const std::filesystem::path& path, bool create,
                                      unsigned mode) {
    // flock does not need write access, so the read-only open is enough to lock a file the process
    // may not change.
    int fd = create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, static_cast<mode_t>(mode))
                    : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Error{"Could not open lock " + path.string() + ": " + std::strerror(errno)};
    }
    // flock belongs to the open file description, so a second open in this process conflicts.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved first because close may overwrite it.
        int reason = errno;
        ::close(fd);
        // Only EWOULDBLOCK means another holder; the kInUse text lets callers tell that apart from
        // a real failure.
        if (reason == EWOULDBLOCK) return Error{kInUse};
        return Error{"Could not lock " + path.string() + ": " + std::strerror(reason)};
    }
    return FileLock(fd);
}

// The source is left at -1, so its destructor closes nothing.
FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // This object's own lock is dropped before the other's descriptor is taken over.
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    Release();
}

void FileLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace ovrin
