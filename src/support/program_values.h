#pragma once

#include <cstdint>
#include <string>

#include "platform/sdo/workspace.h"
#include "settings_items.h"

namespace ovrin {

// The session with the company: remembered values between operations, plus the open
// connection while one operation runs.
struct SageSession {
    std::string SageDataPath;
    std::string SageUserName;
    std::string SagePassword;  // kept in memory only, never written anywhere
    bool LoginCancelled = false;
    bool SageConnected = false;
    std::string ConnectionText;  // "" after a failed connection attempt
    std::string SageVersionText;
    sdo::Workspace* SdoWorkspace = nullptr;  // the open workspace while SageConnected
};

// What a sign-in reads of the company's set-up, for the postings and the figures shown.
struct CompanyFigures {
    std::int16_t QtyDecimals = 0;
    std::int16_t UnitDecimals = 0;
    // The rule the company's sales prices follow at receipt, as the company keeps it; "" for none.
    std::string PriceRule;
};

// This add-on's short name among the maker's add-ons, and the settings store's application name
// for its values: every front end of the program hands the library the same one.
inline constexpr const char* kProductKey = "Ovrin AI";

// The values Main hands to the library before start-up.
struct StartupValues {
    std::string ProductKey;
    std::string SageArea;
    std::int16_t StartupNumberA = 0;
    std::int16_t StartupNumberB = 0;
    std::int16_t StartupNumberC = 0;
    std::string StartupText;
};

// Program-wide values, owned by Main and handed by reference to the windows and modules.
struct ProgramValues {
    StartupValues Startup;
    bool UpdateCheckOnStart = false;
    bool OfferAboutAfterUpdate = false;
    std::string NewVersionText;
    SageSession Session;
    CompanyFigures Company;
    std::string CacheTag;
    ::ovrin::Settings Settings;
};

}  // namespace ovrin
