#include "number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ovrin {

double ReadNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    std::size_t start = at;
    bool point = false;
    while (at < text.size()) {
        char c = text[at];
        if (c == '.' && !point) {
            point = true;
        } else if (c < '0' || c > '9') {
            break;
        }
        ++at;
    }
    std::string_view digits = text.substr(start, at - start);
    if (digits.find_first_of("0123456789") == std::string_view::npos) return 0;
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) value = std::numeric_limits<double>::max();
    (void)end;
    return negative ? -value : value;
}

std::string FormatDecimal(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(value)) value = 0;
    // The shortest digits that read back as the same double, placed by their exponent: the
    // digits a user typed, not the binary value's long tail.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    std::string_view scientific(buffer, error == std::errc() ? end - buffer : 0);
    std::size_t e = scientific.find('e');
    std::string significant;
    for (char c : scientific.substr(0, e)) {
        if (c != '.') significant += c;
    }
    int exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view text = scientific.substr(e + 1);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        std::from_chars(text.data(), text.data() + text.size(), exponent);
    }
    // The decimal point stands after exponent + 1 of the significant digits.
    long point_at = exponent + 1;
    std::string whole, fraction;
    if (point_at <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-point_at), '0') + significant;
    } else if (static_cast<std::size_t>(point_at) >= significant.size()) {
        whole =
            significant + std::string(static_cast<std::size_t>(point_at) - significant.size(), '0');
    } else {
        whole = significant.substr(0, static_cast<std::size_t>(point_at));
        fraction = significant.substr(static_cast<std::size_t>(point_at));
    }
    fraction.resize(std::max(fraction.size(), static_cast<std::size_t>(decimals) + 1), '0');
    bool round_up = fraction[static_cast<std::size_t>(decimals)] >= '5';
    std::string kept = whole + fraction.substr(0, static_cast<std::size_t>(decimals));
    if (round_up) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    std::size_t whole_digits = kept.size() - static_cast<std::size_t>(decimals);
    std::string text = kept.substr(0, whole_digits);
    if (decimals > 0) {
        text += '.';
        text.append(kept, whole_digits);
    }
    bool zero = kept.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero) text.insert(text.begin(), '-');
    return text;
}

double RoundHalfEven(double value) {
    return std::nearbyint(value);
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace ovrin
