/*
 * Creates a unique temporary folder and points OVRIN_HOME at it for the object's life. On
 * destruction it restores the previous value, or unsets the variable, and removes the folder.
 */
#include "temp_home.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace ovrin::testing {

std::filesystem::path MakeTempFolder(const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so the string then holds the created path.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

TempHome::TempHome() : path_(MakeTempFolder("ovrin-home-")) {
    if (const char* old = getenv("OVRIN_HOME")) {
        had_previous_ = true;
        previous_ = old;
    }
    setenv("OVRIN_HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
    if (had_previous_) {
        setenv("OVRIN_HOME", previous_.c_str(), 1);
    } else {
        unsetenv("OVRIN_HOME");
    }
    // Removal errors are ignored so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace ovrin::testing
