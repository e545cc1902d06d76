#pragma once

#include <map>
#include <string>
#include <vector>

namespace ovrin::tools {

using Arguments = std::vector<std::string>;

// A command's words: positional arguments in order, flags, and options with a value
// ("DIR --name X --flag").
struct Parsed {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;  // set for an unknown option or a value missing
    bool Has(const std::string& option) const { return options.count(option) > 0; }
};

Parsed ParseOptions(const Arguments& args, const std::vector<std::string>& with_value,
                    const std::vector<std::string>& flags);

}  // namespace ovrin::tools
