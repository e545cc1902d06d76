/*
 * Creates the configuration folder, then tries its lock file; a lock another copy already holds
 * becomes the already-running message, and any other result is returned as it is.
 */
#include "single_instance.h"

#include <system_error>

#include "platform/base/whole_file.h"
#include "program_info.h"

namespace ovrin {

std::string AlreadyRunningMessage() {
    return std::string("The ") + kProgramTitle + " program is already running.";
}

Result<FileLock> ClaimSingleInstance(const std::filesystem::path& config_folder) {
    (void)MakeFolders(config_folder, 0700);  // a failure shows when the lock is taken
    Result<FileLock> lock = FileLock::TryAcquire(config_folder / "torvadin.lock");
    if (!lock && lock.error() == FileLock::kInUse) return Error{AlreadyRunningMessage()};
    return lock;
}

}  // namespace ovrin
