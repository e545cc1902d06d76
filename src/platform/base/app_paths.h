#pragma once

#include <filesystem>

namespace ovrin {

// Where the program keeps its files. OVRIN_HOME, when set, holds all three (config, cache, data);
// otherwise the user's XDG folders are used.
struct AppPaths {
    std::filesystem::path config;  // settings store
    std::filesystem::path cache;   // product cache files
    std::filesystem::path data;    // the stand-in accounts installation and its companies

    static AppPaths FromEnvironment();
};

}  // namespace ovrin
