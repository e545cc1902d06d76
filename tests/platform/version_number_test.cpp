/*
 * Tests reading, comparing and writing dotted version numbers. Each pair is compared in both
 * directions, so CompareVersions' sign must flip when its arguments swap. ParseVersion's refusals
 * and LeadingVersion's partial reads are checked against the text VersionText writes back.
 */
#include "platform/base/version_number.h"

#include <gtest/gtest.h>

namespace ovrin {
namespace {

TEST(VersionNumberTest, MissingNumbersCountAsZero) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // the sign of CompareVersions(a, b)
    };
    const Case cases[] = {
        {"1.4.12", "1.4.12", 0},    {"1.4.12.0", "1.4.12", 0}, {"1.4.12", "1.4.12.0.0", 0},
        {"1.4.12.1", "1.4.12", 1},  {"1.4.13", "1.4.12", 1},   {"1.4.9", "1.4.12", -1},
        {"1.10", "1.9.99", 1},      {"2", "1.99.99", 1},       {"1.4", "1.4.0.1", -1},
        {"01.004.12", "1.4.12", 0}, {"0", "0.0.0", 0},         {"1.4.12", "1.5", -1},
    };
    for (const Case& c : cases) {
        // ParseVersion's result is dereferenced without a check, so every text in this table must
        // parse.
        int found = CompareVersions(*ParseVersion(c.a), *ParseVersion(c.b));
        // (found > 0) - (found < 0) reduces the comparison to -1, 0 or 1, so only the sign is
        // tested.
        EXPECT_EQ((found > 0) - (found < 0), c.order) << c.a << " against " << c.b;
        int back = CompareVersions(*ParseVersion(c.b), *ParseVersion(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.order) << c.b << " against " << c.a;
    }
}

TEST(VersionNumberTest, TextsAreReadAndWrittenFromTheNumbersAlone) {
    struct Case {
        const char* text;
        const char* leading;  // the version at its start, written back; nullptr: none
        bool whole;           // the text is a version and nothing else
    };
    // LeadingVersion reads the version at the start and stops where the text can no longer
    // continue it: "1.5." gives 1.5, and "1..5" gives 1. Text that starts with a space, a letter
    // or a sign gives none, and so does a ten-digit part or a ninth part.
    const Case cases[] = {
        {"1.4.12", "1.4.12", true},
        {"007.01", "7.1", true},
        {"9.9.9 <a href=\"https://x.example\">get</a>", "9.9.9", false},
        {"1.5.3beta", "1.5.3", false},
        {"1.5.", "1.5", false},
        {"1..5", "1", false},
        {"999999999.1", "999999999.1", true},
        {"1234567890", nullptr, false},  // too long to be a number of a version
        {"1.2.3.4.5.6.7.8", "1.2.3.4.5.6.7.8", true},
        {"1.2.3.4.5.6.7.8.9", nullptr, false},
        {"", nullptr, false},
        {" 1.4", nullptr, false},
        {"v1.4", nullptr, false},
        {"-1.4", nullptr, false},
    };
    for (const Case& c : cases) {
        std::size_t used = 0;
        // used receives how far the read got; the test only checks that it does not run past the
        // text.
        std::optional<VersionNumbers> leading = LeadingVersion(c.text, &used);
        ASSERT_EQ(leading.has_value(), c.leading != nullptr) << c.text;
        if (leading) {
            EXPECT_EQ(VersionText(*leading), c.leading) << c.text;
            EXPECT_LE(used, std::string_view(c.text).size());
        }
        // ParseVersion accepts only text that is a version throughout, so trailing text makes it
        // fail even where LeadingVersion succeeds.
        EXPECT_EQ(ParseVersion(c.text).has_value(), c.whole) << c.text;
    }
    EXPECT_EQ(VersionText({1, 4, 12}), "1.4.12");
    // An empty list is written as empty text.
    EXPECT_EQ(VersionText({}), "");
}

}  // namespace
}  // namespace ovrin
