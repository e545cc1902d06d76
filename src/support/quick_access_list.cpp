/*
 * Reads and writes the shared quick-access company list in the store's "QuickAccess" section under
 * the shared application name, as numbered path and name pairs plus a count.
 */
#include "quick_access_list.h"

#include "settings_io.h"

namespace ovrin {

namespace {
constexpr const char* kSection = "QuickAccess";
constexpr int kMostCompanies = 1000;  // a damaged count must not make the list read for ever
}  // namespace

std::vector<QuickAccessCompany> LoadQuickAccessList(registry::SettingsStore& store) {
    std::vector<QuickAccessCompany> companies;
    Result<std::string> count = store.Get(kSharedAppName, kSection, "SageCoyMax", "0");
    // A missing, unreadable or damaged count, or one above 1000, reads as 0, so the list loads
    // empty rather than failing.
    std::int64_t max = count ? ReadStoredNumber(count.value(), 0, kMostCompanies).value_or(0) : 0;
    for (std::int64_t i = 1; i <= max; ++i) {
        std::string n = std::to_string(i);
        Result<std::string> path = store.Get(kSharedAppName, kSection, "SageCoyPth" + n, "");
        Result<std::string> name = store.Get(kSharedAppName, kSection, "SageCoyNam" + n, "");
        // Slots with no readable path are dropped and the rest close up; an unreadable name
        // becomes "".
        if (path && !path->empty()) companies.push_back({name ? name.value() : "", path.value()});
    }
    return companies;
}

Status SaveQuickAccessList(registry::SettingsStore& store,
                           const std::vector<QuickAccessCompany>& companies) {
    for (std::size_t i = 0; i < companies.size(); ++i) {
        std::string n = std::to_string(i + 1);
        Status saved = store.Save(kSharedAppName, kSection, "SageCoyPth" + n, companies[i].path);
        if (saved)
            saved = store.Save(kSharedAppName, kSection, "SageCoyNam" + n, companies[i].name);
        if (!saved) return saved;
    }
    // The count is written last, so a failed entry write leaves the old count in place.
    return store.Save(kSharedAppName, kSection, "SageCoyMax", std::to_string(companies.size()));
}

}  // namespace ovrin
