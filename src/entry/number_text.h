#pragma once

#include <string>
#include <string_view>

namespace ovrin {

// The number a text starts with: leading blanks skipped, an optional sign, digits with at most
// one point; reading stops at the first character that does not fit. No leading number reads 0.
double ReadNumber(std::string_view text);

// The value with exactly that many decimals (none when decimals <= 0), a half rounded away from
// zero, a point as separator, no grouping. Rounding works on the shortest decimal form of the
// value, so 1.005 at two places gives 1.01 as the user who typed it expects.
std::string FormatDecimal(double value, int decimals);

// dividend ÷ divisor, each read from its text by the same rule as ReadNumber, rounded to that
// many decimals by the exact decimal quotient, a half away from zero, and written as
// FormatDecimal writes. 10.11 ÷ 6 is exactly 1.685 and gives 1.69, which the double quotient
// (1.68499...) would not. A zero divisor gives "".
std::string FormatQuotient(std::string_view dividend, std::string_view divisor, int decimals);

// a × b and a + b, each read from its text by the same rule as ReadNumber, rounded to that many
// decimals by the exact decimal result, a half away from zero, and written as FormatDecimal
// writes: 2.5 × 1.15 is exactly 2.875 and gives 2.88, which the double product would not.
std::string FormatProduct(std::string_view a, std::string_view b, int decimals);
std::string FormatSum(std::string_view a, std::string_view b, int decimals);
// The number alone at that many decimals, by the same rules.
std::string FormatRounded(std::string_view number, int decimals);

// Rounds to the nearest whole number, a half going to the even neighbour (1.5 and 2.5 give 2).
double RoundHalfEven(double value);

// true when the text is empty after removing blanks.
bool IsBlank(std::string_view text);

}  // namespace ovrin
