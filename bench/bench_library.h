#pragma once

#include <cstdlib>

#include "bench_company.h"
#include "bench_prompts.h"
#include "support/library.h"

namespace ovrin::bench {

// The support library over a benchmark company, as the program has it once started: a settings
// store of its own in the company's temporary folder, the company as the data path, MANAGER as
// the user, and the one slow sign-in of a run already done.
struct BenchLibrary {
    explicit BenchLibrary(const BenchCompany& company, const char* store = "settings.db")
        : library(registry::SettingsStore::Open(company.root() / store).value(),
                  sdo::Installation(company.root() / "install"), prompts) {
        library.values.Startup.ProductKey = kProductKey;
        library.values.Session.SageDataPath = company.folder().string();
        library.values.Session.SageUserName = "MANAGER";
        if (!library.Connect()) std::abort();  // the company the bench made
        library.Disconnect();
    }

    QuietPrompts prompts;
    Library library;
};

}  // namespace ovrin::bench
