#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/blanks.h"

namespace ovrin {

// The field of that number (from 1) when the text is split at the delimiter; "" when the text
// has fewer fields.
std::string GetField(std::string_view text, int number, std::string_view delimiter);

// The stock code a product display text ("code - description") was built from: the text before
// the first " - ", or the whole text when it has none.
std::string StockCodeOf(std::string_view display_text);

// The number in decimal, padded with zeros on the left to the width; never cut.
std::string PadNumber(std::int64_t number, int width);

// The text that names a user in connection messages.
std::string UserLabel(std::string_view item_name, std::string_view user_name);

}  // namespace ovrin
