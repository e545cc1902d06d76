#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/registry/settings_store.h"
#include "platform/sdo/field_names.h"
#include "support/settings_io.h"
#include "support/settings_items.h"

namespace ovrin {

// The selection fields the options dialog offers, in their list order.
inline constexpr std::string_view kSelectionFields[] = {
    "None", sdo::field::kCustom1.text(), sdo::field::kCustom2.text(), sdo::field::kCustom3.text(),
    sdo::field::kWebPublish.text()};

// What the Options window reads and changes: the settings in use, their place in the store, and
// the company's price rule as the sign-in read it.
struct CompanyOptions {
    Settings& settings;
    SettingsPlace place;
    std::string& price_rule;
};

// The options of the company the values name.
CompanyOptions CompanyOptionsOf(ProgramValues& values);

// When item 1 is empty, sets the first-run defaults ("None", "N", "Y", "3") and saves the
// options to their place; an error when they could not be saved. Only for a company whose
// options LoadSettings found none of.
Status ApplyFirstRunDefaults(Settings& settings, const SettingsPlace& place,
                             registry::SettingsStore& store);

// The list position for a stored selection field: 4 for "WEB_PUBLISH", else the digit that is
// its eighth character ("CUSTOM_2" gives 2), else 0. A digit that names no entry gives 0.
int SelectionFieldPosition(const std::string& field);

// "(N Record Cached)" / "(N Records Cached)".
std::string RecordsCachedCaption(std::int64_t records_cached);

}  // namespace ovrin
