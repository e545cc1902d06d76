#include "command_line.h"

#include <algorithm>

namespace ovrin::tools {

Parsed ParseOptions(const Arguments& args, const std::vector<std::string>& with_value,
                    const std::vector<std::string>& flags) {
    Parsed parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto known = [&](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), arg) != names.end();
        };
        if (arg.rfind("--", 0) != 0) {
            parsed.positional.push_back(arg);
        } else if (known(flags)) {
            parsed.options[arg] = "";
        } else if (known(with_value)) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a value";
                return parsed;
            }
            parsed.options[arg] = args[++i];
        } else {
            parsed.error = "unknown option " + arg;
            return parsed;
        }
    }
    return parsed;
}

}  // namespace ovrin::tools
