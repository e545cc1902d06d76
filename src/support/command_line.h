#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// The command-line convention of the three programs: --help and --version answered the same way
// with exit 0, and a mistake told in the same words, with exit 2 and the nearest known word.
namespace ovrin::tools {

using Arguments = std::vector<std::string>;

// Exit status of a mistake on the command line.
inline constexpr int kUsageError = 2;

// A command's words: positional arguments in order, flags, and options with a value
// ("DIR --name X --flag", or "--name=X"); "-" is positional (standard input or output), and so is
// every word after "--".
struct Parsed {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;  // set for an unknown option or a value missing
    bool Has(const std::string& option) const { return options.count(option) > 0; }
};

Parsed ParseOptions(const Arguments& args, const std::vector<std::string>& with_value,
                    const std::vector<std::string>& flags);

// The known word nearest to word, when one is near enough to be what was meant; "" otherwise.
std::string NearestWord(const std::string& word, const std::vector<std::string>& known);

// The words of each mistake, the same from every program.
std::string UnknownCommand(const std::string& word, const std::vector<std::string>& known);
std::string UnknownOption(const std::string& word, const std::vector<std::string>& known);
std::string MissingValue(const std::string& option);

// What --version prints: "torvadin-batch (Ovrin Torvadin Adjustments In) 1.4.12".
std::string VersionLine(const std::string& program);

// Tells a mistake on standard error, prefixed by the program's name, with the usage to follow
// when given, then "Try 'PROGRAM --help'.", and gives the exit status of a mistake.
int UsageError(const std::string& program, const std::string& message, const std::string& usage);

// One command of a tool: its usage line, what it does, and how it runs.
struct Command {
    const char* usage;
    const char* summary;
    std::function<int(const Arguments&)> run;
};
using CommandTable = std::map<std::string, Command>;

// The tool's main: runs the command named first with the rest, or answers --help and --version
// for the tool and --help for a command. No command or an unknown one is a usage error.
int RunCommand(const char* program, const CommandTable& commands, int argc, char** argv);

}  // namespace ovrin::tools
