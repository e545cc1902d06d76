#include "single_instance.h"

#include <system_error>

#include "program_info.h"

namespace ovrin {

std::string AlreadyRunningMessage() {
    return std::string("The ") + kProgramTitle + " program is already running.";
}

Result<FileLock> ClaimSingleInstance(const std::filesystem::path& config_folder) {
    std::error_code ignored;
    std::filesystem::create_directories(config_folder, ignored);
    Result<FileLock> lock = FileLock::TryAcquire(config_folder / "torvadin.lock");
    if (!lock && lock.error() == FileLock::kInUse) return Error{AlreadyRunningMessage()};
    return lock;
}

}  // namespace ovrin
