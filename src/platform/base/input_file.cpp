/*
 * Reads command-line input through a descriptor it owns, accepting only standard input or a
 * regular file. It stops any read that would pass the byte limit. Open checks the file's kind and
 * records its size. Read counts bytes and, when there is a limit, newlines for the refusal
 * message. ReadRest calls Read with a 64 KiB buffer after reserving the known size. Each of the
 * three free functions opens and reads the whole input in one call.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "huge_pages.h"

namespace ovrin {

namespace {
Error SystemError(const std::string& what, const std::string& name) {
    // It is called straight after the failing call, so errno still names that failure.
    return Error{what + " " + name + ": " + std::strerror(errno)};
}
}  // namespace

Result<InputFile> InputFile::Open(const std::string& name, std::uintmax_t limit) {
    if (name == "-") {
        // The duplicate lets the destructor close its own copy while the process's standard input
        // stays open.
        const int fd = ::dup(STDIN_FILENO);
        if (fd < 0) return SystemError("Could not read", "standard input");
        // Size 0 because standard input's size is not known, so ReadRest reserves nothing.
        return InputFile(fd, "standard input", limit, 0);
    }
    // Non-blocking, so a pipe with no writer is refused at once instead of waited on.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return SystemError("Could not open", name);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // The error is built before close, which may overwrite errno.
        Error error = SystemError("Could not read", name);
        ::close(fd);
        return error;
    }
    // Folders, devices and pipes open but are refused here. O_NONBLOCK is why a pipe with no
    // writer gets this far instead of hanging.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error{name + " is not a regular file"};
    }
    return InputFile(fd, name, limit, static_cast<std::uintmax_t>(info.st_size));
}

InputFile InputFile::Adopt(int fd, std::string name, std::uintmax_t limit) {
    struct stat info {};
    // A descriptor that fstat fails on, or that is not a regular file, gets size 0 as standard
    // input does.
    const bool sized = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    return InputFile(fd, std::move(name), limit,
                     sized ? static_cast<std::uintmax_t>(info.st_size) : 0);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      limit_(other.limit_),
      size_(other.size_),
      read_(other.read_),
      lines_(other.lines_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        // The held descriptor is closed before the other's is taken over, and the other is left at
        // -1.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        limit_ = other.limit_;
        size_ = other.size_;
        read_ = other.read_;
        lines_ = other.lines_;
    }
    return *this;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> InputFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(fd_, buffer, size);
        // A read cut short by a signal is retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return SystemError("Could not read", name_);
        auto count = static_cast<std::size_t>(got);
        // With limit 10, read_ 8 and 5 bytes got, count becomes 2, so only the newlines before the
        // limit are counted for the line number.
        if (read_ + count > limit_) {
            // Where it stopped, for a file whose end never comes (a device) as for a large one.
            count = static_cast<std::size_t>(limit_ - read_);
            lines_ += static_cast<std::uintmax_t>(std::count(buffer, buffer + count, '\n'));
            // The limit is named in whole MiB, rounded down, so a limit under 1 MiB shows as 0.
            return Error{name_ + ": line " + std::to_string(lines_) + " goes past " +
                         std::to_string(limit_ / (1024 * 1024)) +
                         " MiB, the most read from one file; nothing was read"};
        }
        // Lines are counted only for a limit's message: a file read without one is not slowed.
        if (limit_ != kNoLimit)
            lines_ += static_cast<std::uintmax_t>(std::count(buffer, buffer + count, '\n'));
        read_ += count;
        return count;
    }
}

Result<std::string> InputFile::ReadRest() {
    std::string content;
    // Memory is reserved only when the known size has bytes left and fits the limit, so a file
    // that will be refused reserves nothing.
    if (size_ > read_ && size_ <= limit_) {
        content.reserve(static_cast<std::size_t>(size_ - read_));
        // The advice is given before any byte is appended, while the reserved pages are still
        // untouched.
        AdviseHugePages(content.data(), content.capacity());
    }
    char buffer[1 << 16];
    for (;;) {
        Result<std::size_t> got = Read(buffer, sizeof buffer);
        // Any error, including the limit refusal, drops everything read so far.
        if (!got) return Error{got.error()};
        // A zero-byte read is the end; a file that grew after opening is still read to its end,
        // because only the capacity was sized from it.
        if (got.value() == 0) return content;
        content.append(buffer, got.value());
    }
}

namespace {
// An open failure passes through as its message; otherwise the rest of the file is read.
Result<std::string> ReadWhole(Result<InputFile> file) {
    if (!file) return Error{file.error()};
    return file->ReadRest();
}
}  // namespace

Result<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t limit) {
    // A file named "-" is that file here, not standard input.
    const std::string name = path == "-" ? "./-" : path.string();
    return ReadWhole(InputFile::Open(name, limit));
}

Result<std::string> ReadStandardInput(std::size_t limit) {
    return ReadWhole(InputFile::Open("-", limit));
}

// Unlike ReadRegularFile, a name of "-" here reads standard input.
Result<std::string> ReadInputFile(const std::string& name, std::size_t limit) {
    return ReadWhole(InputFile::Open(name, limit));
}

}  // namespace ovrin
