#pragma once

#include <string_view>

namespace ovrin {

// The text without blanks at either end.
inline std::string_view TrimBlanks(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

}  // namespace ovrin
