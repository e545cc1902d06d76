#include <cstdio>

#include "platform/base/app_paths.h"
#include "program_info.h"
#include "support/single_instance.h"

int main() {
    ovrin::AppPaths paths = ovrin::AppPaths::FromEnvironment();
    auto lock = ovrin::ClaimSingleInstance(paths.config);
    if (!lock) {
        std::fprintf(stderr, "%s\n", lock.error().c_str());
        return 1;
    }
    std::printf("%s v%d.%d.%d\nsettings: %s\ncache: %s\ndata: %s\n", ovrin::kProgramTitle,
                ovrin::kVersionMajor, ovrin::kVersionMinor, ovrin::kVersionRevision,
                paths.config.c_str(), paths.cache.c_str(), paths.data.c_str());
    return 0;
}
