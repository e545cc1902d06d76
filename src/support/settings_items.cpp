/*
 * Maps each option item to its store name and turns the stored option texts into the numbers the
 * windows use, with a shared parser for numbers kept as text.
 */
#include "settings_items.h"

#include <algorithm>

namespace ovrin {

const char* SettingItemName(SettingItem item) {
    switch (item) {
        case SettingItem::CacheSelectionField:
            return "CacheSelectionField";
        case SettingItem::CacheProductList:
            return "CacheProductList";
        case SettingItem::SearchDescriptions:
            return "SearchDescriptions";
        case SettingItem::MinSearchLength:
            return "MinSearchLength";
        case SettingItem::RecordsCached:
            return "RecordsCached";
        case SettingItem::LastAdjustmentRef:
            return "LastAdjustmentRef";
        case SettingItem::PickOnExactCode:
            return "PickOnExactCode";
        case SettingItem::ScanBurstMs:
            return "ScanBurstMs";
        case SettingItem::ShowTodaysAdjustments:
            return "ShowTodaysAdjustments";
        case SettingItem::ReflexEnterMs:
            return "ReflexEnterMs";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

int Settings::MinSearchLength() const {
    // Read by its leading number, as a number typed in a box is: "4x" is 4, "" or "x" is 0,
    // and at least one character is always asked for.
    std::string_view text = (*this)[SettingItem::MinSearchLength];
    std::size_t at = text.find_first_not_of(' ');
    constexpr std::int64_t kLongest = 1000;
    std::int64_t value = 0;
    // When the text is all blanks, at is npos and the loop does not run. The running value is
    // capped at 1000 at each step, so a long run of digits cannot overflow: "  12abc" gives 12,
    // "99999" gives 1000.
    for (std::size_t i = at; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), kLongest);
    }
    return static_cast<int>(std::max<std::int64_t>(value, 1));
}

std::int64_t Settings::RecordsCached() const {
    // A damaged, negative or above 10^12 value reads as 0.
    return ReadStoredNumber((*this)[SettingItem::RecordsCached], 0, 1'000'000'000'000).value_or(0);
}

int Settings::ScanBurstMs() const {
    return static_cast<int>(
        ReadStoredNumber((*this)[SettingItem::ScanBurstMs], 0, kLongestScanBurstMs)
            .value_or(kDefaultScanBurstMs));
}

int Settings::ReflexEnterMs() const {
    return static_cast<int>(
        ReadStoredNumber((*this)[SettingItem::ReflexEnterMs], 0, kLongestReflexEnterMs)
            .value_or(kDefaultReflexEnterMs));
}

std::optional<std::int64_t> ReadStoredNumber(std::string_view text, std::int64_t lowest,
                                             std::int64_t highest) {
    std::size_t at = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    // An empty or all-blank text reads as missing.
    if (at == std::string_view::npos) return std::nullopt;
    text = text.substr(at, end - at + 1);
    std::int64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > highest) return std::nullopt;  // also keeps the sum from overflowing
    }
    if (i == 0) return std::nullopt;
    // A fraction after the digits must be all digits and is then dropped: " 12.5 " and "12." read
    // 12, while "12.5x" reads as missing.
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9';)
            ++i;
    }
    // A sign is not a digit, so "-3" already fails at i == 0; the lowest bound is checked only
    // after the whole text has been read.
    if (i != text.size() || value < lowest) return std::nullopt;
    return value;
}

}  // namespace ovrin
