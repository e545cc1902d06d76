#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovrin {

// The program's options, numbered from 1 as the options dialog and the store know them.
enum class SettingItem {
    CacheSelectionField = 1,
    CacheProductList = 2,
    SearchDescriptions = 3,
    MinSearchLength = 4,
    RecordsCached = 5,
    LastAdjustmentRef = 6,
    PickOnExactCode = 7,
    ScanBurstMs = 8,
    ShowTodaysAdjustments = 9,
    ReflexEnterMs = 10,
};

inline constexpr int kSettingItemCount = 10;

// Keystrokes closer together than this belong to one burst (a scanner, or fast typing) unless
// the option says otherwise.
inline constexpr int kDefaultScanBurstMs = 150;
inline constexpr int kLongestScanBurstMs = 2000;
// An Enter this soon after a product was picked by typing is the search's own, unless the
// option says otherwise.
inline constexpr int kDefaultReflexEnterMs = 400;
inline constexpr int kLongestReflexEnterMs = 2000;

// The name each item is stored under.
const char* SettingItemName(SettingItem item);

// A number kept as text in the store: a whole number between lowest and highest, blanks around
// it and a fraction after it allowed (the fraction is dropped). Anything else, a damaged value
// included, reads as missing.
std::optional<std::int64_t> ReadStoredNumber(std::string_view text, std::int64_t lowest,
                                             std::int64_t highest);

// The option values as texts; every item is empty until loaded or set.
class Settings {
  public:
    std::string& operator[](SettingItem item) { return items_[Index(item)]; }
    const std::string& operator[](SettingItem item) const { return items_[Index(item)]; }
    void Clear() { items_.fill(std::string()); }

    // The items as the windows use them. Switches are on when "Y"; numbers out of range or
    // damaged read as their fallback.
    bool CacheProductList() const { return (*this)[SettingItem::CacheProductList] == "Y"; }
    bool SearchDescriptions() const { return (*this)[SettingItem::SearchDescriptions] == "Y"; }
    // At least 1: below it an empty text would list every product.
    int MinSearchLength() const;
    std::int64_t RecordsCached() const;
    // Enter picks the product whose code is the typed text; a single match no longer picks.
    bool PickOnExactCode() const { return (*this)[SettingItem::PickOnExactCode] == "Y"; }
    // The longest gap, in milliseconds, between keystrokes of one burst; 0 turns bursts off.
    int ScanBurstMs() const;
    // How long, in milliseconds, after a pick by typing an Enter in the untouched quantity is
    // still the search's own; 0 turns this off.
    int ReflexEnterMs() const;
    // The log starts with the signed-in user's adjustments of today.
    bool ShowTodaysAdjustments() const {
        return (*this)[SettingItem::ShowTodaysAdjustments] == "Y";
    }

  private:
    static std::size_t Index(SettingItem item) { return static_cast<std::size_t>(item) - 1; }
    std::array<std::string, kSettingItemCount> items_;
};

}  // namespace ovrin
