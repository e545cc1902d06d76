/*
 * Tests the decimal text helpers. FormatDecimal rounds a double half away from zero at a given
 * number of places. FormatQuotient, FormatProduct, FormatSum and FormatRounded read decimal texts
 * and round the exact result, not that of the double arithmetic. ReadNumber takes the leading
 * number of a text, and RoundHalfEven rounds ties to the even neighbour. Two grid tests check
 * FormatQuotient and FormatProduct against integer arithmetic on hundredths and thousandths.
 */
#include "entry/number_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ovrin {
namespace {

TEST(NumberTextTest, FormatDecimalRoundsHalfAwayFromZeroOnTheShownDigits) {
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
    // 1.005 and 2.675 round up to 1.01 and 2.68 as their written digits do. 9.995 carries into a
    // new digit as "10.00". Negative places act as 0 ("12"), -0.4 at 0 places shows "0" with no
    // minus, and 1e300 is written out in full, with no exponent.
    const Case cases[] = {
        {1, 2, "1.00"},
        {0.125, 2, "0.13"},
        {2.5, 0, "3"},
        {1234.5, 2, "1234.50"},
        {-1.25, 1, "-1.3"},
        {0.4, 0, "0"},
        {1.005, 2, "1.01"},
        {2.675, 2, "2.68"},
        {-0.5, 0, "-1"},
        {-0.4, 0, "0"},
        {0.999, 2, "1.00"},
        {9.995, 2, "10.00"},
        {0, 3, "0.000"},
        {12, -1, "12"},
        {1234567.891, 2, "1234567.89"},
        {1e300, 0, "1" + std::string(300, '0')},
        {3.33, 2, "3.33"},
        {20, 2, "20.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDecimal(c.value, c.decimals), c.text) << c.value << " at " << c.decimals;
    }
}

TEST(NumberTextTest, FormatQuotientRoundsTheExactQuotient) {
    struct Case {
        const char* dividend;
        const char* divisor;
        int decimals;
        const char* text;
    };
    // Exact ties round up: 10.11 / 6 is 1.685, giving 1.69, and 0.15 / 6 is 0.025, giving 0.03.
    // Malformed texts are read up to their first non-number, so "1.2.3" / "2 kg" is 1.2 / 2 =
    // 0.60. An empty divisor or a zero divisor gives empty text, and -0.04 at one place shows
    // "0.0" with no minus.
    const Case cases[] = {
        {"10.11", "6", 2, "1.69"},
        {"10.35", "6", 2, "1.73"},
        {"11.10", "12", 2, "0.93"},
        {"0.15", "6", 2, "0.03"},
        {"10", "4", 2, "2.50"},
        {"10", "0.5", 2, "20.00"},
        {"10", "3", 2, "3.33"},
        {"2", "3", 0, "1"},
        {"1", "3", 0, "0"},
        {"5", "2", 0, "3"},
        {"1.005", "1", 2, "1.01"},
        {"2.675", "1", 2, "2.68"},
        {"-1.25", "1", 1, "-1.3"},
        {"-0.04", "1", 1, "0.0"},
        {"7", "2.50", -1, "3"},
        {"1.2.3", "2 kg", 2, "0.60"},
        {"10", "", 2, ""},
        {"10", "0.00", 2, ""},
        {"99999999.99", "0.01", 2, "9999999999.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatQuotient(c.dividend, c.divisor, c.decimals), c.text)
            << c.dividend << " / " << c.divisor << " at " << c.decimals;
    }
}

// Every total from 0.01 to 500.00 over every quantity from 1 to 24, at 0 to 3 places, against
// integer arithmetic on the cents: round(c / (100 q)) at k places is
// floor((c * 10^k + 50 q) / (100 q)) for positive figures, a half going up.
TEST(NumberTextTest, FormatQuotientEqualsExactRationalRoundingOverAGrid) {
    long long failures = 0;
    for (int places = 0; places <= 3; ++places) {
        long long scale = 1;
        for (int i = 0; i < places; ++i)
            scale *= 10;
        // Builds the total with a two-digit fraction: 105 cents becomes "1.05" and 50000 becomes
        // "500.00".
        for (long long cents = 1; cents <= 50000; ++cents) {
            std::string total = std::to_string(cents / 100) + "." +
                                std::string(cents % 100 < 10 ? "0" : "") +
                                std::to_string(cents % 100);
            for (long long quantity = 1; quantity <= 24; ++quantity) {
                // Worked example: 10.11 over 6 at 2 places is (1011 * 100 + 50 * 6) / 600 = 101400
                // / 600 = 169, shown as "1.69".
                long long rounded = (cents * scale + 50 * quantity) / (100 * quantity);
                std::string expected = std::to_string(rounded / scale);
                if (places > 0) {
                    // Pads the fraction with zeros to the number of places: rounded 5 at 2 places
                    // has whole part 0 and fraction "5", giving "0.05".
                    std::string fraction = std::to_string(rounded % scale);
                    expected += "." + std::string(places - fraction.size(), '0') + fraction;
                }
                std::string shown = FormatQuotient(total, std::to_string(quantity), places);
                if (shown != expected && ++failures <= 5) {
                    ADD_FAILURE() << total << " / " << quantity << " at " << places << ": " << shown
                                  << ", exactly " << expected;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(NumberTextTest, FormatProductAndSumRoundTheExactResult) {
    struct Case {
        const char* a;
        char operation;
        const char* b;
        int decimals;
        const char* text;
    };
    // Each row names its operation: '*' for FormatProduct, '+' for FormatSum, and 'r' for
    // FormatRounded of a alone, in which case b is ignored.
    const Case cases[] = {
        {"2.5", '*', "1.15", 2, "2.88"},  // the double product is 2.8749999...
        {"3", '*', "1.005", 2, "3.02"},   // 3.015 exactly
        {"0.5", '*', "0.01", 2, "0.01"},  // 0.005 rounds away from zero
        {"0.4", '*', "0.01", 2, "0.00"},
        {"1.00", '*', "", 2, "0.00"},      // an empty text reads 0
        {"-1.5", '*', "1.5", 1, "-2.3"},   // -2.25 away from zero
        {"-0.01", '*', "0.1", 2, "0.00"},  // no minus on a zero
        {"4", '*', "2.50", 0, "10"},
        {"12 kg", '*', "2", -1, "24"},
        {"1.00", '+', "1", 2, "2.00"},
        {"2.675", '+', "1", 2, "3.68"},  // the double sum is 3.67499...
        {"", '+', "1", 0, "1"},
        {"0.994", '+', "1", 2, "1.99"},
        {"-2.5", '+', "1", 1, "-1.5"},
        {"1", '+', "-2.25", 1, "-1.3"},
        {"99999999.99", '+', "0.01", 2, "100000000.00"},
        // Digits past 64 bits: 9999999999989999000000.000001 exactly.
        {"99999999999999.99", '*', "99999999.9999", 2, "9999999999989999000000.00"},
        // A number alone at so many places.
        {"2.345", 'r', "", 2, "2.35"},
        {"1", 'r', "", 3, "1.000"},
        {"-12.5", 'r', "", 0, "-13"},
        {"-0.004", 'r', "", 2, "0.00"},
        {" 0.125 ", 'r', "", 2, "0.13"},
        {"7", 'r', "", -2, "7"},
    };
    for (const Case& c : cases) {
        std::string text = c.operation == '*'   ? FormatProduct(c.a, c.b, c.decimals)
                           : c.operation == '+' ? FormatSum(c.a, c.b, c.decimals)
                                                : FormatRounded(c.a, c.decimals);
        EXPECT_EQ(text, c.text) << c.a << " " << c.operation << " " << c.b << " at " << c.decimals;
    }
}

// Every quantity from 0.01 to 6.00 times every unit cost from 0.001 to 2.000 in steps that
// reach odd thousandths, at 2 places, against integer arithmetic: q/100 * u/1000 at 2 places
// is (q * u + 500) / 1000 hundredths, a half going up.
TEST(NumberTextTest, FormatProductEqualsIntegerArithmeticOverAGrid) {
    long long failures = 0;
    for (long long q = 1; q <= 600; ++q) {
        // A step of 7 from 1 visits unit costs with every final digit, not only round ones.
        for (long long u = 1; u <= 2000; u += 7) {
            char quantity[32], unit[32];
            // Quantity q = 5 is written "0.05" and unit cost u = 7 is written "0.007", the same
            // fixed-point texts the integer formula uses.
            std::snprintf(quantity, sizeof quantity, "%lld.%02lld", q / 100, q % 100);
            std::snprintf(unit, sizeof unit, "%lld.%03lld", u / 1000, u % 1000);
            // Worked example: q = 250 and u = 1150 are 2.50 * 1.150 = 2.875, and (287500 + 500) /
            // 1000 = 288 hundredths, shown as "2.88".
            long long hundredths = (q * u + 500) / 1000;
            char expected[32];
            std::snprintf(expected, sizeof expected, "%lld.%02lld", hundredths / 100,
                          hundredths % 100);
            // FormatProduct runs a second time only to print a failure.
            if (FormatProduct(quantity, unit, 2) != expected && ++failures <= 5) {
                ADD_FAILURE() << quantity << " * " << unit << ": "
                              << FormatProduct(quantity, unit, 2) << ", exactly " << expected;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(NumberTextTest, ReadNumberTakesTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // Leading spaces are skipped. A sign counts only directly before the number, so "- 4" reads 0.
    // Reading stops at the first character that cannot extend the number ("1,5" gives 1), and a
    // text with no number reads 0.
    const Case cases[] = {
        {"1.2.3", 1.2},    {"5.", 5},  {".5", 0.5},   {"", 0},    {".", 0},
        {"  -2.5x", -2.5}, {"+3", 3},  {"12 kg", 12}, {"abc", 0}, {"- 4", 0},
        {"0.994", 0.994},  {"007", 7}, {"1,5", 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << c.text;
    // 1.5 and 2.5 are ties and both go to the even 2. 2.51 is not a tie and goes to 3.
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.5), 2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.5), 2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.51), 3);
}

}  // namespace
}  // namespace ovrin
