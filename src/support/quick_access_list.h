#pragma once

#include <string>
#include <vector>

#include "platform/registry/settings_store.h"

namespace ovrin {

struct QuickAccessCompany {
    std::string name;
    std::string path;
};

// The data path dialog's list of known companies, kept for every Ovrin add-on under the keys
// "SageCoyMax" (the count), "SageCoyPth"N and "SageCoyNam"N (N from 1).
std::vector<QuickAccessCompany> LoadQuickAccessList(registry::SettingsStore& store);
Status SaveQuickAccessList(registry::SettingsStore& store,
                           const std::vector<QuickAccessCompany>& companies);

}  // namespace ovrin
