#include "process_locks.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace ovrin::testing {

bool HoldsLockOn(pid_t pid, const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    // The kernel names the file as major:minor:inode, the device numbers in hex.
    char name[64];
    std::snprintf(name, sizeof name, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advice, access, holder, where;
        fields >> number >> kind;
        if (kind == "->") continue;  // a lock that waits is no lock held
        fields >> advice >> access >> holder >> where;
        if (kind == "POSIX" && holder == std::to_string(pid) && where == name) return true;
    }
    return false;
}

}  // namespace ovrin::testing
