/*
 * Screens the command line before Qt starts. --help or -h prints the usage and --version prints
 * the version line, each ending with status 0. Any other double-dash option that Qt does not take
 * ends with a usage error. Everything else, including single-dash options and option values, is
 * left for Qt, and the whole argv goes unchanged to ovrin::Main.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "module1.h"
#include "support/command_line.h"

namespace {
constexpr const char* kProgram = "torvadin";
constexpr const char* kUsage =
    "usage: torvadin [--help] [--version] [Qt options]\n"
    "\n"
    "Books stock adjustments in to a company's accounts data, one product at a time.\n"
    "On its first run it asks for the licence agreement, then for the company and the user.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// Qt's own options, which it also takes with two dashes ("--platform offscreen").
const std::vector<std::string> kQtOptions = {"--platform",      "--platformpluginpath",
                                             "--platformtheme", "--plugin",
                                             "--qmljsdebugger", "--qwindowgeometry",
                                             "--qwindowicon",   "--qwindowtitle",
                                             "--reverse",       "--session",
                                             "--style",         "--stylesheet",
                                             "--widgetcount",   "--display",
                                             "--geometry",      "--title",
                                             "--name",          "--nograb",
                                             "--dograb",        "--sync",
                                             "--visual",        "--fontengine",
                                             "--dialogs"};
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s\n", ovrin::tools::VersionLine(kProgram).c_str());
            return 0;
        }
        // A value after an option, such as "offscreen" in "--platform offscreen", does not start
        // with two dashes and passes here.
        if (arg.rfind("--", 0) != 0) continue;  // Qt's single-dash options and their values
        // Only the name is matched, so "--style=fusion" is looked up as "--style".
        std::string option = arg.substr(0, arg.find('='));
        if (std::find(kQtOptions.begin(), kQtOptions.end(), option) != kQtOptions.end()) continue;
        // The unknown option is reported with --help and --version given as the known ones.
        return ovrin::tools::UsageError(
            kProgram, ovrin::tools::UnknownOption(arg, {"--help", "--version"}), kUsage);
    }
    return ovrin::Main(argc, argv);
}
