/*
 * Dispatches a tool's subcommands: RunCommand treats argv[1] as the command name, looks it up in a
 * CommandTable, and passes the remaining arguments to its run callback, printing usage for help
 * requests or unknown names. ParseOptions lets a command sort its arguments into positionals, bare
 * flags and options that take the next argument.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdio>

namespace ovrin::tools {

Parsed ParseOptions(const Arguments& args, const std::vector<std::string>& with_value,
                    const std::vector<std::string>& flags) {
    Parsed parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto known = [&](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), arg) != names.end();
        };
        // Anything not starting with "--" is positional, so single-dash forms such as "-x" land
        // here.
        if (arg.rfind("--", 0) != 0) {
            parsed.positional.push_back(arg);
        } else if (known(flags)) {
            // Flags get an empty value, so a flag counts as set when its key is present; repeats
            // overwrite.
            parsed.options[arg] = "";
        } else if (known(with_value)) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a value";
                // Parsing stops at the first error, keeping whatever was collected before it.
                return parsed;
            }
            // The next argument is always taken as the value, even if it starts with "--": "--out
            // --x" stores "--x".
            parsed.options[arg] = args[++i];
        } else {
            parsed.error = "unknown option " + arg;
            return parsed;
        }
    }
    return parsed;
}

namespace {
bool WantsHelp(const Arguments& args) {
    return std::find_if(args.begin(), args.end(), [](const std::string& arg) {
               return arg == "--help" || arg == "-h";
           }) != args.end();
}

void PrintUsage(const char* program, const CommandTable& commands, std::FILE* to) {
    std::fprintf(to, "usage: %s COMMAND [ARGS]   (COMMAND --help for more)\n\n", program);
    for (const auto& [name, command] : commands)
        std::fprintf(to, "  %s\n", command.usage);
}
}  // namespace

int RunCommand(const char* program, const CommandTable& commands, int argc, char** argv,
               int usage_error) {
    if (argc < 2) {
        PrintUsage(program, commands, stderr);
        return usage_error;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(program, commands, stdout);
        return 0;
    }
    auto command = commands.find(name);
    if (command == commands.end()) {
        std::fprintf(stderr, "%s: unknown command %s\n", program, name.c_str());
        PrintUsage(program, commands, stderr);
        return usage_error;
    }
    Arguments args(argv + 2, argv + argc);
    // A help flag anywhere wins over running the command, even one meant as an option's value.
    if (WantsHelp(args)) {
        std::printf("usage: %s %s\n\n%s\n", program, command->second.usage,
                    command->second.summary);
        return 0;
    }
    return command->second.run(args);
}

}  // namespace ovrin::tools
