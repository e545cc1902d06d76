#pragma once

#include "platform/base/result.h"
#include "platform/registry/settings_store.h"
#include "program_values.h"

namespace ovrin {

// The store's application name for the settings shared by every Ovrin add-on.
inline constexpr const char* kSharedAppName = "Ovrin";

// Whether a switch shared by every Ovrin add-on ("GlobalSettings") is on ("Y").
bool GlobalSwitchOn(registry::SettingsStore& store, const char* key);

// The store section that holds one company's options.
std::string CompanySettingsSection(const std::string& data_path);

// What the program says when the options could not be read.
inline constexpr const char* kOptionsNotRead = "The program options could not be read";

// Where one company's options are kept: under the program's key, in the company's section.
struct SettingsPlace {
    std::string product_key;
    std::string data_path;  // the company's
};

// The place of the options of the company at the session's SageDataPath.
SettingsPlace SettingsPlaceOf(const ProgramValues& values);

// Reloads settings from their place. false: no options are stored for the company yet
// (settings is then empty). An error when the store could not be read: whether options are
// stored is not known, so nothing may be written over them as a first run's (settings is then
// empty too).
Result<bool> LoadSettings(Settings& settings, const SettingsPlace& place,
                          registry::SettingsStore& store);

// Writes the items of settings to their place, all but LastAdjustmentRef: the reference counter
// is only ever written by the posting's own atomic take, so no copy held in memory can roll it
// back.
Status SaveSettings(const Settings& settings, const SettingsPlace& place,
                    registry::SettingsStore& store);

// Writes one item (never LastAdjustmentRef, as above).
Status SaveSettingItem(const Settings& settings, const SettingsPlace& place,
                       registry::SettingsStore& store, SettingItem item);

}  // namespace ovrin
