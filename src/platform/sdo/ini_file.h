#pragma once

#include <filesystem>
#include <string>

#include "platform/base/result.h"

namespace ovrin::sdo {

// The value of the first "key=value" line of an INI-style file, the key compared without regard
// to case; found tells a missing line from an empty value.
struct IniValue {
    bool found = false;
    std::string value;
};

Result<IniValue> ReadIniValue(const std::filesystem::path& file, const std::string& key);

// Sets the key's line (replacing the first one, or adding one at the end), keeping every other
// line; the file is replaced whole.
Status WriteIniValue(const std::filesystem::path& file, const std::string& key,
                     const std::string& value);

}  // namespace ovrin::sdo
