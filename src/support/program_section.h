#pragma once

#include <string>
#include <utility>

#include "platform/base/result.h"
#include "platform/registry/settings_store.h"

namespace ovrin {

// The store section and keys the program keeps for itself as a whole.
inline constexpr const char* kProgramSection = "Settings";
inline constexpr const char* kDataPathKey = "DataPath";
inline constexpr const char* kUserNameKey = "UserName";
inline constexpr const char* kFirstRunKey = "FirstRun";
inline constexpr const char* kEulaAgreeKey = "EulaAgree";
// The newer version the last version check found, kept for the next start.
inline constexpr const char* kNewVersionKey = "NewRssVer";
// The date of the last version check that read the feed.
inline constexpr const char* kLastVersionCheckKey = "LastVerCheck";

// The program's own values in the settings store: its "Settings" section under the program's
// key. A handle: it refers to the store and is cheap to pass by value.
class ProgramSection {
  public:
    ProgramSection(registry::SettingsStore& store, std::string product_key)
        : store_(&store), product_key_(std::move(product_key)) {}

    // The stored text, or default_value when nothing is stored under the key.
    Result<std::string> Get(const std::string& key, const std::string& default_value = "") const {
        return store_->Get(product_key_, kProgramSection, key, default_value);
    }
    // The stored text; "" when nothing is stored or the store cannot be read.
    std::string Text(const std::string& key) const { return Get(key).value_or(""); }
    Status Save(const std::string& key, const std::string& value) const {
        return store_->Save(product_key_, kProgramSection, key, value);
    }
    Status Delete(const std::string& key) const {
        return store_->Delete(product_key_, kProgramSection, key);
    }

    registry::SettingsStore& store() const { return *store_; }
    const std::string& product_key() const { return product_key_; }

  private:
    registry::SettingsStore* store_;
    std::string product_key_;
};

}  // namespace ovrin
