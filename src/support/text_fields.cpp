/*
 * Text helpers for numbered delimiter fields, the part before the first " - ", and zero-padded
 * integers.
 */
#include "text_fields.h"

namespace ovrin {

std::string GetField(std::string_view text, int number, std::string_view delimiter) {
    if (number < 1) return {};
    // An empty delimiter never splits, so only field 1 exists.
    if (delimiter.empty()) return number == 1 ? std::string(text) : std::string();
    std::size_t start = 0;
    // Each pass ends the current field at the next delimiter, keeping empty fields: "a,,b" split
    // at "," gives field 3 as "b", with start moving 0, 2, 3.
    for (int field = 1;; ++field) {
        std::size_t end = text.find(delimiter, start);
        if (field == number) {
            return std::string(
                text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        }
        if (end == std::string_view::npos) return {};
        start = end + delimiter.size();
    }
}

std::string StockCodeOf(std::string_view display_text) {
    std::size_t separator = display_text.find(" - ");
    return std::string(display_text.substr(0, separator));
}

std::string PadNumber(std::int64_t number, int width) {
    bool negative = number < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN from overflowing.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    std::string digits = std::to_string(magnitude);
    // The minus sign counts toward the width: -5 at width 4 gives "-005".
    int pad = width - static_cast<int>(digits.size()) - (negative ? 1 : 0);
    std::string text = negative ? "-" : "";
    if (pad > 0) text.append(static_cast<std::size_t>(pad), '0');
    return text + digits;
}

std::string UserLabel(std::string_view /*item_name*/, std::string_view user_name) {
    return std::string(user_name);
}

}  // namespace ovrin
