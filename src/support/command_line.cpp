/*
 * Gives the command-line tools their shared handling. RunCommand picks a command from the table by
 * its first argument, answers help and version requests, and reports unknown words with a
 * suggestion from NearestWord. ParseOptions splits a command's arguments into options and
 * positional words. Usage errors go to stderr through UsageError, which returns kUsageError for
 * the exit status.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/base/utf8.h"
#include "program_info.h"

namespace ovrin::tools {

namespace {
// ASCII only, so the bytes of other characters compare as they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Edits (insert, delete, change, swap of neighbours) that turn a into b, ignoring ASCII case.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the number of edits that turn the first i characters of a into the first j of b;
    // row and column 0 count pure deletions and insertions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t change = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two swapped neighbours cost one edit: "lsit" to "list" is 1, not the 2 of two
            // changes.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
                Lower(a[i - 2]) == Lower(b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

std::string WithSuggestion(std::string message, const std::string& word,
                           const std::vector<std::string>& known) {
    std::string nearest = NearestWord(word, known);
    if (!nearest.empty()) message += "; did you mean " + nearest + "?";
    return message;
}

bool WantsHelp(const Arguments& args) {
    // --help or -h anywhere after the command asks for help, even after "--" or where an option's
    // value would go.
    return std::find_if(args.begin(), args.end(), [](const std::string& arg) {
               return arg == "--help" || arg == "-h";
           }) != args.end();
}

std::string Usage(const char* program, const CommandTable& commands) {
    std::string text =
        std::string("usage: ") + program + " COMMAND [ARGS]   (COMMAND --help for more)\n\n";
    // Lines come in the table's own iteration order.
    for (const auto& [name, command] : commands)
        text += std::string("  ") + command.usage + "\n";
    return text +
           "\n  --help     show this help and exit\n  --version  show the version and exit\n";
}
}  // namespace

std::string NearestWord(const std::string& word, const std::vector<std::string>& known) {
    std::string nearest;
    std::size_t best = 0;
    for (const std::string& candidate : known) {
        std::size_t distance = EditDistance(word, candidate);
        // Near: a slip of a key or two, never most of the word.
        bool near = distance <= 2 && distance * 3 <= candidate.size();
        // e.g. a four-letter candidate is near only at distance 1 (3 ≤ 4, 6 > 4), and a
        // seven-letter one also at 2. Ties keep the first candidate, since only a smaller distance
        // replaces it.
        if (near && (nearest.empty() || distance < best)) {
            nearest = candidate;
            best = distance;
        }
    }
    if (!nearest.empty()) return nearest;
    // A word cut short that starts only one known word.
    std::vector<std::string> started;
    for (const std::string& candidate : known) {
        // The prefix compares ignoring case, since EditDistance is 0 only for strings equal apart
        // from case. Two started words suggest nothing: "pri" with "price" and "print" is
        // ambiguous.
        if (word.size() >= 3 && candidate.size() > word.size() &&
            EditDistance(word, candidate.substr(0, word.size())) == 0) {
            started.push_back(candidate);
        }
    }
    return started.size() == 1 ? started.front() : std::string();
}

std::string UnknownCommand(const std::string& word, const std::vector<std::string>& known) {
    return WithSuggestion("unknown command " + word, word, known);
}

std::string UnknownOption(const std::string& word, const std::vector<std::string>& known) {
    return WithSuggestion("unknown option " + word, word, known);
}

std::string MissingValue(const std::string& option) {
    return option + " needs a value";
}

std::string VersionLine(const std::string& program) {
    return program + " (" + kProgramTitle + ") " + kVersionText;
}

int UsageError(const std::string& program, const std::string& message, const std::string& usage) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), PrintableLine(message, 500).c_str());
    if (!usage.empty()) std::fputs(usage.c_str(), stderr);
    std::fprintf(stderr, "Try '%s --help'.\n", program.c_str());
    return kUsageError;
}

Parsed ParseOptions(const Arguments& args, const std::vector<std::string>& with_value,
                    const std::vector<std::string>& flags) {
    Parsed parsed;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // "--name=value" is "--name value"; after "--" every word is positional.
        std::string arg = args[i];
        std::optional<std::string> attached;
        // The split is at the first '=', so "--note=a=b" gives "a=b" and "--name=" an empty value;
        // words after "--" are never split.
        if (!options_end && arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            attached = arg.substr(arg.find('=') + 1);
            arg.resize(arg.find('='));
        }
        auto known = [&](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), arg) != names.end();
        };
        // A single-dash word such as "-x" is positional, and so is every word once "--" is seen.
        if (options_end || arg.rfind("--", 0) != 0) {
            parsed.positional.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (known(flags)) {
            if (attached) {
                // Parsing stops at the first error and returns what was read, together with the
                // error.
                parsed.error = arg + " takes no value";
                return parsed;
            }
            // A flag is recorded with an empty value; any option given twice keeps its last value.
            parsed.options[arg] = "";
        } else if (known(with_value)) {
            if (attached) {
                parsed.options[arg] = *attached;
                continue;
            }
            if (i + 1 >= args.size()) {
                parsed.error = MissingValue(arg);
                return parsed;
            }
            // The next word is taken as the value whatever it is, even one starting with "--".
            parsed.options[arg] = args[++i];
        } else {
            // The suggestion is drawn from both lists.
            std::vector<std::string> all = with_value;
            all.insert(all.end(), flags.begin(), flags.end());
            parsed.error = UnknownOption(arg, all);
            return parsed;
        }
    }
    return parsed;
}

int RunCommand(const char* program, const CommandTable& commands, int argc, char** argv) {
    // With no command, the overview goes to stderr as a usage error.
    if (argc < 2) {
        std::fputs(Usage(program, commands).c_str(), stderr);
        return kUsageError;
    }
    std::string name = argv[1];
    // "help COMMAND" is "COMMAND --help".
    if (name == "help" && argc > 2 && commands.count(argv[2])) {
        const Command& command = commands.at(argv[2]);
        std::printf("usage: %s %s\n\n%s\n", program, command.usage, command.summary);
        return 0;
    }
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(Usage(program, commands).c_str(), stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("%s\n", VersionLine(program).c_str());
        return 0;
    }
    auto command = commands.find(name);
    if (command == commands.end()) {
        std::vector<std::string> names;
        for (const auto& [known, unused] : commands)
            names.push_back(known);
        // A word starting with "-" is taken for a mistyped --help or --version; any other word for
        // a command name.
        std::string message = name.rfind("-", 0) == 0 ? UnknownOption(name, {"--help", "--version"})
                                                      : UnknownCommand(name, names);
        return UsageError(program, message, "");
    }
    // The command sees only the words after its name.
    Arguments args(argv + 2, argv + argc);
    if (WantsHelp(args)) {
        std::printf("usage: %s %s\n\n%s\n", program, command->second.usage,
                    command->second.summary);
        return 0;
    }
    // The command's own return value becomes the exit status.
    return command->second.run(args);
}

}  // namespace ovrin::tools
