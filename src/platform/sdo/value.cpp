/*
 * Converts field values between their kinds. Date reads today's date from the local clock, parses
 * strict "YYYY-MM-DD" text and prints it back. Value holds one alternative of a variant, and
 * ToText, ToNumber and ToDate each look at the alternative held and convert it, returning nullopt
 * where no conversion fits.
 */
#include "value.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace ovrin::sdo {

Date Date::Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<Date> Date::Parse(const std::string& text) {
    Date date;
    char tail = 0;
    // The size check and the trailing %c together reject extra text. For example, "2024-1-015"
    // reads 1 as the month and 01 as the day, then %c takes the '5', so sscanf returns 4, not 3.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &date.year, &date.month,
                                         &date.day, &tail) != 3) {
        return std::nullopt;
    }
    // February allows 29 here, and the leap-year test below narrows it. "2023-02-29" passes the
    // table but fails because 2023 % 4 != 0, and "1900-02-29" fails because 1900 divides by 100
    // but not by 400.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > kDays[date.month - 1]) {
        return std::nullopt;
    }
    bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    if (date.month == 2 && date.day == 29 && !leap) return std::nullopt;
    return date;
}

std::string Date::ToIso() const {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::string Value::ToText() && {
    // Only a text value is moved out; every other kind goes through the const& overload, which
    // builds a new string.
    if (auto text = std::get_if<std::string>(&data_)) return std::move(*text);
    return static_cast<const Value&>(*this).ToText();
}

std::string Value::ToText() const& {
    struct {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(double number) const {
            char text[32];
            // %.15g drops the noise digits of a binary double, so 0.1 prints as "0.1" rather than
            // 0.10000000000000001.
            std::snprintf(text, sizeof text, "%.15g", number);
            return text;
        }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(bool flag) const { return flag ? "True" : "False"; }
        std::string operator()(const Date& date) const { return date.ToIso(); }
    } visitor;
    return std::visit(visitor, data_);
}

std::optional<double> Value::ToNumber() const {
    if (auto number = std::get_if<double>(&data_)) return *number;
    if (auto number = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*number);
    // A switch converts to -1 when on and 0 when off, not to 1.
    if (auto flag = std::get_if<bool>(&data_)) return *flag ? -1.0 : 0.0;
    if (IsEmpty()) return 0.0;
    if (auto text = std::get_if<std::string>(&data_)) {
        // Only spaces are trimmed, not tabs. Text that is empty or all spaces gives nullopt, while
        // a truly empty value gives 0 above.
        std::size_t start = text->find_first_not_of(' ');
        std::size_t end = text->find_last_not_of(' ');
        if (start == std::string::npos) return std::nullopt;
        double number = 0;
        const char* first = text->data() + start;
        const char* last = text->data() + end + 1;
        // from_chars does not accept a leading '+', so it is skipped here. The whole trimmed range
        // must then be read: " 12.5 " gives 12.5, while "12abc" stops early and gives nullopt.
        if (*first == '+') ++first;
        auto [stop, error] = std::from_chars(first, last, number);
        if (error != std::errc() || stop != last) return std::nullopt;
        return number;
    }
    return std::nullopt;
}

std::optional<Date> Value::ToDate() const {
    // Only a date, or text that Parse accepts, converts; numbers and switches give nullopt.
    if (auto date = std::get_if<Date>(&data_)) return *date;
    if (auto text = std::get_if<std::string>(&data_)) return Date::Parse(*text);
    return std::nullopt;
}

}  // namespace ovrin::sdo
