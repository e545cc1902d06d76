/*
 * Table tests for three text helpers. GetField picks a 1-based field of text split at a delimiter.
 * StockCodeOf takes a display line's code before the first " - ". PadNumber zero-fills a number up
 * to a minimum width.
 */
#include "support/text_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ovrin {
namespace {

TEST(TextFieldsTest, GetFieldSplitsAtTheDelimiter) {
    struct Case {
        const char* text;
        int number;
        const char* delimiter;
        const char* field;
    };
    // Field 0, or a field past the last one, gives empty text, as does an empty field between two
    // delimiters. " - " splits as a whole. An empty delimiter leaves the whole text as field 1. In
    // "lastdatapath=/a=b", field 2 is "/a" because every "=" splits.
    const Case cases[] = {
        {"a|b|c", 1, "|", "a"},
        {"a|b|c", 3, "|", "c"},
        {"a|b|c", 4, "|", ""},
        {"a|b|c", 0, "|", ""},
        {"a||c", 2, "|", ""},
        {"", 1, "|", ""},
        {"no delimiter", 1, "|", "no delimiter"},
        {"x - y - z", 2, " - ", "y"},
        {"lastdatapath=/a=b", 2, "=", "/a"},
        {"abc", 1, "", "abc"},
        {"abc", 2, "", ""},
    };
    for (const Case& c : cases) {
        // The message names the case, since a table loop otherwise reports only the two values.
        EXPECT_EQ(GetField(c.text, c.number, c.delimiter), c.field)
            << c.text << " #" << c.number << " at '" << c.delimiter << "'";
    }
}

TEST(TextFieldsTest, StockCodeOfTakesTheTextBeforeTheFirstSeparator) {
    struct Case {
        const char* display;
        const char* code;
    };
    // Only " - " separates: "A-1 - Part - with dashes" gives "A-1", a bare hyphen never splits,
    // and text with no separator is its own code.
    const Case cases[] = {
        {"ABC100 - Widget, blue", "ABC100"},
        {"ABC200 - ?", "ABC200"},
        {" - Widget", ""},
        {"A-1 - Part - with dashes", "A-1"},
        {"stray text", "stray text"},
        {"", ""},
        {"X^Y - caret", "X^Y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StockCodeOf(c.display), c.code) << c.display;
}

TEST(TextFieldsTest, PadNumberFillsWithZerosAndNeverCuts) {
    struct Case {
        std::int64_t number;
        int width;
        const char* text;
    };
    // Width is a minimum, so 1000000 at 6 keeps all seven digits. The sign counts toward the
    // width, so -5 at 4 is "-005". The int64 minimum, whose magnitude fits no int64, must still
    // print whole.
    const Case cases[] = {
        {1, 6, "000001"},
        {999999, 6, "999999"},
        {1000000, 6, "1000000"},
        {0, 6, "000000"},
        {42, 0, "42"},
        {-5, 4, "-005"},
        {std::numeric_limits<std::int64_t>::min(), 1, "-9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadNumber(c.number, c.width), c.text) << c.number;
}

}  // namespace
}  // namespace ovrin
