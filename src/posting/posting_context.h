#pragma once

#include <string>

#include "platform/registry/settings_store.h"
#include "platform/sdo/workspace.h"
#include "support/program_values.h"

namespace ovrin {

// What a posting, a reversal or today's log needs of the run, and nothing more: the open
// company, its decimal places, and where the user's record of the last number goes.
struct PostingContext {
    sdo::Workspace* workspace = nullptr;  // the open company; nullptr when none is open
    int qty_decimals = 0;
    int unit_decimals = 0;
    // The user's record of the last adjustment number: kept among the settings in use and
    // saved to the store, under the program's key, in the company's section.
    Settings& settings;
    registry::SettingsStore& store;
    std::string product_key;
    std::string data_path;
};

// The context as the run stands now: taken again after each connection, since the workspace
// and the company change with it.
PostingContext PostingContextOf(ProgramValues& values, registry::SettingsStore& store);

}  // namespace ovrin
