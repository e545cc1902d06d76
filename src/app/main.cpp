#include <cstdio>
#include <cstring>

#include "module1.h"
#include "program_info.h"

namespace {
constexpr const char* kUsage =
    "usage: torvadin [--help] [--version] [Qt options]\n"
    "\n"
    "Books stock adjustments in to a company's accounts data, one product at a time.\n"
    "On its first run it asks for the licence agreement, then for the company and the user.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", ovrin::kProgramTitle, ovrin::kVersionText);
            return 0;
        }
    }
    return ovrin::Main(argc, argv);
}
