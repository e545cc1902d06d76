#include "entry/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ovrin {
namespace {

TEST(NumberTextTest, FormatDecimalRoundsHalfAwayFromZeroOnTheShownDigits) {
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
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

TEST(NumberTextTest, ReadNumberTakesTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1.2.3", 1.2},    {"5.", 5},  {".5", 0.5},   {"", 0},    {".", 0},
        {"  -2.5x", -2.5}, {"+3", 3},  {"12 kg", 12}, {"abc", 0}, {"- 4", 0},
        {"0.994", 0.994},  {"007", 7}, {"1,5", 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.5), 2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.5), 2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.51), 3);
}

}  // namespace
}  // namespace ovrin
