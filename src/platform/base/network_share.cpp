/*
 * Tells which network file system, if any, holds a path. A probe asks for the file system's type
 * number, and a switch maps the known network types to a short name and every other type to "".
 * The probe is a file-scope function pointer that starts as a statfs call. A
 * FileSystemTypeOverride replaces it for as long as the override lives.
 */
#include "network_share.h"

#include <sys/vfs.h>

#include <cerrno>
#include <cstring>

namespace ovrin {

namespace {
Result<long> StatfsType(const std::filesystem::path& path) {
    struct statfs status {};
    if (::statfs(path.c_str(), &status) != 0) {
        return Error{"Could not ask which file system holds " + path.string() + ": " +
                     std::strerror(errno)};
    }
    return static_cast<long>(status.f_type);
}

FileSystemTypeOverride::Probe probe = StatfsType;

// The name of the network file system whose statfs type is type, or "" for any other.
std::string NetworkFileSystemName(long type) {
    // The kernel's magic numbers (linux/magic.h and the file systems' own headers).
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFUL) {
        case 0x6969UL:
            return "nfs";
        case 0x517BUL:
            return "smb";
        case 0xFF534D42UL:
            return "cifs";
        case 0xFE534D42UL:
            return "smb2";
        case 0x65735546UL:
            return "fuse";
        case 0x01021997UL:
            return "9p";
        case 0x00C36400UL:
            return "ceph";
        case 0x6B414653UL:
            return "afs";
        case 0x73757245UL:
            return "coda";
        case 0x564CUL:
            return "ncp";
        default:
            return "";
    }
}
}  // namespace

// The probe in place is saved before it is replaced, so nested overrides put each earlier probe
// back when they are destroyed in reverse order.
FileSystemTypeOverride::FileSystemTypeOverride(Probe replacement) : previous_(probe) {
    probe = replacement;
}

FileSystemTypeOverride::~FileSystemTypeOverride() {
    probe = previous_;
}

Result<std::string> NetworkShareOf(const std::filesystem::path& path) {
    Result<long> type = probe(path);
    // Only the text is passed on; an error from the probe keeps no code here.
    if (!type) return Error{type.error()};
    return NetworkFileSystemName(type.value());
}

}  // namespace ovrin
