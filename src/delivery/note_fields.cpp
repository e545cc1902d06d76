/*
 * Checks a note's quantity, cost and expiry texts, and keeps each as written when it passes.
 */
#include "note_fields.h"

#include <algorithm>

#include "platform/sdo/value.h"
#include "posting/adjustment_file.h"

namespace ovrin::delivery {

Status ReadQuantity(std::string_view name, std::string_view field, std::string& quantity) {
    Result<std::string_view> number = ReadFileNumber(field);
    if (!number) return Error{std::string(name) + " " + number.error()};
    // Above zero: no sign, and a digit other than 0.
    if (number->front() == '-' ||
        std::none_of(number->begin(), number->end(), [](char c) { return c >= '1' && c <= '9'; }))
        return Error{std::string(name) + " " + std::string(field) + " is not above zero"};
    quantity = number.value();
    return {};
}

Status ReadCost(std::string_view name, std::string_view field, std::string& cost) {
    Result<std::string_view> number = ReadFilePrice(name, field);
    if (!number) return Error{number.error()};
    cost = number.value();
    return {};
}

Status ReadExpiry(std::string_view field, std::string& expiry) {
    // An empty field passes and leaves expiry untouched.
    if (field.empty()) return {};
    std::optional<sdo::Date> date = sdo::Date::Parse(std::string(field));
    // Text that Parse accepts but that ToIso does not write back identically is refused, so only
    // one spelling of each date passes.
    if (!date || date->ToIso() != field)
        return Error{"EXPIRY \"" + std::string(field) + "\" is not a date (YYYY-MM-DD)"};
    expiry = std::string(field);
    return {};
}

}  // namespace ovrin::delivery
