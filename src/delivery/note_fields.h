#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"

// Within the note readers: the figures and dates of a note, read as exactly as the batch reads
// its files.
namespace ovrin::delivery {

// A quantity above zero, its text kept; why not otherwise, after the field's name.
Status ReadQuantity(std::string_view name, std::string_view field, std::string& quantity);
// A cost of zero or more, its text kept.
Status ReadCost(std::string_view name, std::string_view field, std::string& cost);
// "" or a date written YYYY-MM-DD.
Status ReadExpiry(std::string_view field, std::string& expiry);

}  // namespace ovrin::delivery
