/*
 * Reads and writes each company's option items under the program's key, in a section named from
 * the company's data path, and reads the switches shared by every Ovrin add-on.
 */
#include "settings_io.h"

#include "company_identity.h"

namespace ovrin {

namespace {
// Every item, in store order; both LoadSettings and SaveSettings walk this list.
constexpr SettingItem kAllItems[] = {
    SettingItem::CacheSelectionField,   SettingItem::CacheProductList,
    SettingItem::SearchDescriptions,    SettingItem::MinSearchLength,
    SettingItem::RecordsCached,         SettingItem::LastAdjustmentRef,
    SettingItem::PickOnExactCode,       SettingItem::ScanBurstMs,
    SettingItem::ShowTodaysAdjustments, SettingItem::ReflexEnterMs,
};
}  // namespace

bool GlobalSwitchOn(registry::SettingsStore& store, const char* key) {
    // A missing or unreadable value reads as the default "N", so the switch is off unless "Y" is
    // stored.
    Result<std::string> value = store.Get(kSharedAppName, registry::kGlobalSection, key, "N");
    return value && value.value() == "Y";
}

std::string CompanySettingsSection(const std::string& data_path) {
    return "Companies\\" + CacheTag(data_path);
}

SettingsPlace SettingsPlaceOf(const ProgramValues& values) {
    return SettingsPlace{values.Startup.ProductKey, values.Session.SageDataPath};
}

Result<bool> LoadSettings(Settings& settings, const SettingsPlace& place,
                          registry::SettingsStore& store) {
    settings.Clear();
    const std::string& app = place.product_key;
    std::string section = CompanySettingsSection(place.data_path);
    // The options dialog writes item 1 with the others on its first opening, so its presence
    // tells whether the options were ever set up for this company.
    Result<std::string> first =
        store.Get(app, section, SettingItemName(SettingItem::CacheSelectionField));
    if (!first) return Error{kOptionsNotRead + (": " + first.error())};
    // Item 1 is read with no default, so an absent item comes back as registry::kNotFound rather
    // than as a stored empty text.
    if (first.value() == registry::kNotFound) return false;
    for (SettingItem item : kAllItems) {
        Result<std::string> text = store.Get(app, section, SettingItemName(item), "");
        if (!text) {
            // Clearing again keeps the promise that a failed load leaves settings empty, not half
            // filled.
            settings.Clear();
            return Error{kOptionsNotRead + (": " + text.error())};
        }
        settings[item] = text.value();
    }
    return true;
}

Status SaveSettings(const Settings& settings, const SettingsPlace& place,
                    registry::SettingsStore& store) {
    for (SettingItem item : kAllItems) {
        if (item == SettingItem::LastAdjustmentRef) continue;
        Status saved = SaveSettingItem(settings, place, store, item);
        // Stops at the first failed write; items written before it stay written.
        if (!saved) return saved;
    }
    return {};
}

Status SaveSettingItem(const Settings& settings, const SettingsPlace& place,
                       registry::SettingsStore& store, SettingItem item) {
    // Guards single-item saves too, so no caller can write the counter from memory.
    if (item == SettingItem::LastAdjustmentRef) return {};
    return store.Save(place.product_key, CompanySettingsSection(place.data_path),
                      SettingItemName(item), settings[item]);
}

}  // namespace ovrin
