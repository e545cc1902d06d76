#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ovrin {

namespace {
using Wide = unsigned __int128;

// The leading number of a text as the exact decimal it writes: mantissa / 10^scale.
struct DecimalText {
    bool negative = false;
    Wide mantissa = 0;
    int scale = 0;
    bool exact = true;  // false when it has more digits than the mantissa holds
};

// The same syntax as ReadNumber.
DecimalText ReadDecimal(std::string_view text) {
    constexpr Wide kRoom = static_cast<Wide>(1000000000000000000ULL) * 1000000000000000000ULL;
    DecimalText number;
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        number.negative = text[at++] == '-';
    }
    bool point = false;
    // The first 18 digits in 64 bits, whose arithmetic is quicker; the rest, if any, in 128.
    std::uint64_t narrow = 0;
    int narrow_digits = 0;
    for (; at < text.size() && narrow_digits < 18; ++at) {
        char c = text[at];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        narrow = narrow * 10 + static_cast<unsigned>(c - '0');
        ++narrow_digits;
        if (point) ++number.scale;
    }
    number.mantissa = narrow;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        if (number.mantissa >= kRoom) {
            number.exact = false;  // further digits no longer fit
            if (point) break;
            continue;
        }
        number.mantissa = number.mantissa * 10 + static_cast<unsigned>(c - '0');
        if (point) ++number.scale;
    }
    return number;
}

bool MultiplyByPowerOfTen(Wide& value, int exponent) {
    for (int i = 0; i < exponent; ++i) {
        if (__builtin_mul_overflow(value, static_cast<Wide>(10), &value)) return false;
    }
    return true;
}

// value / 10^places written out: a minus sign when negative and not zero, at least one digit
// before the point, and exactly that many after it.
std::string FixedText(bool negative, Wide value, int places) {
    char text[48];  // 39 digits, a zero, a point and a sign at most, for places <= 30
    char* const end = text + sizeof text;
    char* at = end;
    const bool zero = value == 0;
    auto digit = [&](int written) {
        if (places > 0 && written == places) *--at = '.';
    };
    int written = 0;
    // Most figures fit 64 bits, whose division is many times quicker than 128 bits'.
    for (; value > std::numeric_limits<std::uint64_t>::max(); ++written) {
        digit(written);
        *--at = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    }
    std::uint64_t rest = static_cast<std::uint64_t>(value);
    do {
        digit(written++);
        *--at = static_cast<char>('0' + static_cast<int>(rest % 10));
        rest /= 10;
    } while (rest != 0 || written <= places);
    if (negative && !zero) *--at = '-';
    return std::string(at, end);
}

// mantissa / 10^scale at that many places, a half away from zero; false when it does not fit.
bool WriteRounded(bool negative, Wide mantissa, int scale, int decimals, std::string& text) {
    if (scale <= decimals) {
        if (!MultiplyByPowerOfTen(mantissa, decimals - scale)) return false;
    } else {
        Wide divisor = 1;
        if (scale - decimals > 36 || !MultiplyByPowerOfTen(divisor, scale - decimals)) {
            mantissa = 0;  // far below the last place kept
        } else {
            Wide rest = mantissa % divisor;
            mantissa /= divisor;
            if (rest >= divisor - rest) ++mantissa;
        }
    }
    text = FixedText(negative, mantissa, decimals);
    return true;
}
}  // namespace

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

std::string FormatQuotient(std::string_view dividend, std::string_view divisor, int decimals) {
    if (decimals < 0) decimals = 0;
    DecimalText top = ReadDecimal(dividend), bottom = ReadDecimal(divisor);
    if (bottom.mantissa == 0) return "";
    // (a / 10^sa) / (b / 10^sb) at d places is a * 10^(sb + d - sa) / b, rounded.
    Wide numerator = top.mantissa, denominator = bottom.mantissa;
    int shift = bottom.scale + decimals - top.scale;
    bool fits = top.exact && bottom.exact && decimals <= 30 &&
                (shift >= 0 ? MultiplyByPowerOfTen(numerator, shift)
                            : MultiplyByPowerOfTen(denominator, -shift));
    if (!fits) {
        // Past 36 significant digits: no amount a user keeps comes near, so the double will do.
        return FormatDecimal(ReadNumber(dividend) / ReadNumber(divisor), decimals);
    }
    Wide rounded, rest;
    constexpr Wide kNarrow = std::numeric_limits<std::uint64_t>::max();
    if (numerator <= kNarrow && denominator <= kNarrow) {
        // 64-bit division where the figures fit: many times quicker than 128 bits'.
        const auto top64 = static_cast<std::uint64_t>(numerator);
        const auto bottom64 = static_cast<std::uint64_t>(denominator);
        rounded = top64 / bottom64;
        rest = top64 % bottom64;
    } else {
        rounded = numerator / denominator;
        rest = numerator % denominator;
    }
    if (rest >= denominator - rest) ++rounded;
    return FixedText(top.negative != bottom.negative, rounded, decimals);
}

std::string FormatProduct(std::string_view a, std::string_view b, int decimals) {
    if (decimals < 0) decimals = 0;
    DecimalText left = ReadDecimal(a), right = ReadDecimal(b);
    Wide product = 0;
    std::string text;
    if (left.exact && right.exact && decimals <= 30 &&
        !__builtin_mul_overflow(left.mantissa, right.mantissa, &product) &&
        WriteRounded(left.negative != right.negative, product, left.scale + right.scale, decimals,
                     text)) {
        return text;
    }
    // Past 36 significant digits: no amount a user keeps comes near, so the double will do.
    return FormatDecimal(ReadNumber(a) * ReadNumber(b), decimals);
}

std::string FormatSum(std::string_view a, std::string_view b, int decimals) {
    if (decimals < 0) decimals = 0;
    DecimalText left = ReadDecimal(a), right = ReadDecimal(b);
    int scale = std::max(left.scale, right.scale);
    std::string text;
    if (left.exact && right.exact && decimals <= 30 &&
        MultiplyByPowerOfTen(left.mantissa, scale - left.scale) &&
        MultiplyByPowerOfTen(right.mantissa, scale - right.scale)) {
        bool negative = left.negative;
        Wide sum = 0;
        bool fits = true;
        if (left.negative == right.negative) {
            fits = !__builtin_add_overflow(left.mantissa, right.mantissa, &sum);
        } else if (left.mantissa >= right.mantissa) {
            sum = left.mantissa - right.mantissa;
        } else {
            sum = right.mantissa - left.mantissa;
            negative = right.negative;
        }
        if (fits && WriteRounded(negative, sum, scale, decimals, text)) return text;
    }
    return FormatDecimal(ReadNumber(a) + ReadNumber(b), decimals);
}

std::string FormatRounded(std::string_view number, int decimals) {
    if (decimals < 0) decimals = 0;
    DecimalText read = ReadDecimal(number);
    std::string text;
    if (read.exact && decimals <= 30 &&
        WriteRounded(read.negative, read.mantissa, read.scale, decimals, text)) {
        return text;
    }
    return FormatDecimal(ReadNumber(number), decimals);
}

double RoundHalfEven(double value) {
    return std::nearbyint(value);
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace ovrin
