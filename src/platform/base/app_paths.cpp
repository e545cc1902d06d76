/*
 * Works out the program's config, cache and data folders from the environment. One root variable
 * puts all three beneath it; otherwise each comes from its own XDG variable, with a default under
 * the home folder.
 */
#include "app_paths.h"

#include <cstdlib>
#include <string>

namespace ovrin {

namespace {
constexpr const char* kFolderName = "ovrin-torvadin";

std::filesystem::path FromVariable(const char* name, const char* fallback_under_home) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    if (value && *value) return std::filesystem::path(value) / kFolderName;
    const char* home = std::getenv("HOME");
    std::filesystem::path base =
        (home && *home) ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
    return base / fallback_under_home / kFolderName;
}
}  // namespace

AppPaths AppPaths::FromEnvironment() {
    const char* home = std::getenv("OVRIN_HOME");
    if (home && *home) {
        std::filesystem::path root(home);
        return {root / "config", root / "cache", root / "data"};
    }
    return {FromVariable("XDG_CONFIG_HOME", ".config"), FromVariable("XDG_CACHE_HOME", ".cache"),
            FromVariable("XDG_DATA_HOME", ".local/share")};
}

}  // namespace ovrin
