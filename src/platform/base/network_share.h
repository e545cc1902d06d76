#pragma once

#include <filesystem>
#include <string>

#include "result.h"

namespace ovrin {

// The name of the network file system that holds path ("nfs", "cifs", "fuse", "9p" ...), or ""
// when it is on a disk of this computer. Several computers cannot share a SQLite file's
// write-ahead log, whose shared memory is this computer's alone; FUSE counts as network, as
// sshfs is the common one. An error when the file system cannot be asked.
Result<std::string> NetworkShareOf(const std::filesystem::path& path);

// What NetworkShareOf asks; statfs unless a test puts another answer in place for as long as a
// FileSystemTypeOverride lives.
class FileSystemTypeOverride {
  public:
    using Probe = Result<long> (*)(const std::filesystem::path& path);
    explicit FileSystemTypeOverride(Probe probe);
    ~FileSystemTypeOverride();
    FileSystemTypeOverride(const FileSystemTypeOverride&) = delete;
    FileSystemTypeOverride& operator=(const FileSystemTypeOverride&) = delete;

  private:
    Probe previous_;
};

}  // namespace ovrin
