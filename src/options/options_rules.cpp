/*
 * Holds the Options window's rules that need no controls. They gather a company's options from the
 * program values, write the first-run defaults once, map a stored selection field to its list
 * position, and build the cache count caption.
 */
#include "options_rules.h"

#include "entry/number_text.h"
#include "support/settings_io.h"

namespace ovrin {

CompanyOptions CompanyOptionsOf(ProgramValues& values) {
    return CompanyOptions{values.Settings, SettingsPlaceOf(values), values.Company.PriceRule};
}

Status ApplyFirstRunDefaults(Settings& settings, const SettingsPlace& place,
                             registry::SettingsStore& store) {
    // A non-empty item 1 means the defaults were written before or a field was chosen, so nothing
    // is changed or saved again.
    if (!settings[SettingItem::CacheSelectionField].empty()) return {};
    settings[SettingItem::CacheSelectionField] = "None";
    settings[SettingItem::CacheProductList] = "N";
    settings[SettingItem::SearchDescriptions] = "Y";
    settings[SettingItem::MinSearchLength] = "3";
    return SaveSettings(settings, place, store);
}

int SelectionFieldPosition(const std::string& field) {
    if (field == "WEB_PUBLISH") return 4;
    // Index 7 is the eighth character, and the size check makes a shorter text give 0 instead of
    // reading past its end.
    if (field.size() >= 8 && field[7] >= '1' && field[7] <= '3') return field[7] - '0';
    return 0;
}

std::string RecordsCachedCaption(std::int64_t count) {
    // A count of 1 gives "(1 Record Cached)"; 0 and 2 both take the plural.
    return "(" + std::to_string(count) + " Record" + (count == 1 ? "" : "s") + " Cached)";
}

}  // namespace ovrin
