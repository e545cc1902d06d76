#pragma once

#include <functional>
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

// One command of a tool: its usage line, what it does, and how it runs.
struct Command {
    const char* usage;
    const char* summary;
    std::function<int(const Arguments&)> run;
};
using CommandTable = std::map<std::string, Command>;

// The tool's main: runs the command named first with the rest, or answers --help for the tool
// or for a command. No command or an unknown one prints the usage and returns usage_error.
int RunCommand(const char* program, const CommandTable& commands, int argc, char** argv,
               int usage_error);

}  // namespace ovrin::tools
