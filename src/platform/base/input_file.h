#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "result.h"

namespace ovrin {

// A file named on a command line, read piece by piece: "-" is standard input, anything else a
// regular file. A device, a pipe or a folder is refused at once, without waiting for a writer.
// Reading past limit bytes is refused with a reason naming the line where the limit fell, so a
// file whose end never comes is stopped as a large one is.
class InputFile {
  public:
    static constexpr std::uintmax_t kNoLimit = std::numeric_limits<std::uintmax_t>::max();

    static Result<InputFile> Open(const std::string& name, std::uintmax_t limit);
    // A file already open, opened by rules of the caller's own; the descriptor is taken over.
    static InputFile Adopt(int fd, std::string name, std::uintmax_t limit);
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Up to size bytes into buffer; 0 at the end.
    Result<std::size_t> Read(char* buffer, std::size_t size);
    // All that is left to read.
    Result<std::string> ReadRest();

    // A regular file's size when it was opened; 0 for standard input, whose size is not known.
    std::uintmax_t size() const { return size_; }
    std::uintmax_t bytes_read() const { return read_; }
    // The file as messages name it.
    const std::string& name() const { return name_; }

  private:
    InputFile(int fd, std::string name, std::uintmax_t limit, std::uintmax_t size)
        : fd_(fd), name_(std::move(name)), limit_(limit), size_(size) {}
    int fd_ = -1;
    std::string name_;
    std::uintmax_t limit_ = 0;
    std::uintmax_t size_ = 0;
    std::uintmax_t read_ = 0;
    std::uintmax_t lines_ = 1;  // the line the next byte falls on
};

// Reads a regular file of at most limit bytes whole, refused as InputFile refuses it.
Result<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t limit);

// Reads standard input to its end, at most limit bytes, refused as a larger file is.
Result<std::string> ReadStandardInput(std::size_t limit);

// A file named on a command line, read whole: "-" is standard input, anything else a regular
// file.
Result<std::string> ReadInputFile(const std::string& name, std::size_t limit);

}  // namespace ovrin
