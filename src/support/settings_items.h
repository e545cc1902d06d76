#pragma once

#include <array>
#include <string>

namespace ovrin {

// The program's options, numbered from 1 as the options dialog and the store know them.
enum class SettingItem {
    CacheSelectionField = 1,
    CacheProductList = 2,
    SearchDescriptions = 3,
    MinSearchLength = 4,
    RecordsCached = 5,
    LastAdjustmentRef = 6,
};

inline constexpr int kSettingItemCount = 6;

// The name each item is stored under.
const char* SettingItemName(SettingItem item);

// The option values as texts; every item is empty until loaded or set.
class Settings {
  public:
    std::string& operator[](SettingItem item) { return items_[Index(item)]; }
    const std::string& operator[](SettingItem item) const { return items_[Index(item)]; }
    void Clear() { items_.fill(std::string()); }

  private:
    static std::size_t Index(SettingItem item) { return static_cast<std::size_t>(item) - 1; }
    std::array<std::string, kSettingItemCount> items_;
};

}  // namespace ovrin
