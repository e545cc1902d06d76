#pragma once

#include <filesystem>

#include "result.h"

namespace ovrin {

// An exclusive lock on a file, held while the object lives. The system drops it when the process
// ends, however it ends, so a crashed holder never leaves it stuck. Two holders in the same
// process exclude each other too.
class FileLock {
  public:
    // The error text when another holder has the lock.
    static constexpr const char* kInUse = "in use";

    // Fails at once (does not wait) when another holder has the lock. With create false the
    // file must exist and is opened for reading only, so a file the process may only read (an
    // input file) can be locked without being changed. A file made is made with mode, less the
    // umask: the user's alone unless others who share the lock must open it too.
    static Result<FileLock> TryAcquire(const std::filesystem::path& path, bool create = true,
                                       unsigned mode = 0600);

    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    bool held() const { return fd_ >= 0; }
    void Release();

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace ovrin
