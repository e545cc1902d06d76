/*
 * Tests the UTF-8 helpers against one table of byte strings. It checks that validation and
 * character counting agree, and that cutting text to its first n characters never ends inside a
 * character and matches the count.
 */
#include "platform/base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace ovrin {
namespace {

// One table row: the bytes, whether they are valid UTF-8, and how many characters CountCharacters
// should report.
struct Utf8Case {
    std::string text;
    bool valid;
    std::size_t characters;
};

TEST(Utf8, CountsAndChecksByOneRule) {
    // Invalid sequences still get counted: each byte that cannot start or complete a well-formed
    // character counts as one. For example, the surrogate counts 3 and the cut-short sequence
    // counts 2.
    const Utf8Case cases[] = {
        {"", true, 0},
        {"ABC", true, 3},
        {"\xC2\xA3"
         "1",
         true, 2},                      // £1
        {"\xE2\x82\xAC", true, 1},      // €
        {"\xF0\x9F\x93\xA6", true, 1},  // a four-byte character
        {"\x80"
         "A",
         false, 2},  // a stray continuation byte
        {"\xC3"
         "A",
         false, 2},                      // a lead byte without its continuation
        {"\xC0\xAF", false, 2},          // an overlong slash
        {"\xED\xA0\x80", false, 3},      // a surrogate
        {"\xF4\x90\x80\x80", false, 4},  // past U+10FFFF
        {"\xE2\x82", false, 2},          // cut short at the end
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
        EXPECT_EQ(CountCharacters(c.text), c.characters);
    }
}

TEST(Utf8, FirstCharactersNeverSplitsACharacterAndAgreesWithTheCount) {
    // A two-byte character, a three-byte character, A, a lone lead byte 0xC3, then B. The count is
    // five, since the lone byte counts as one.
    std::string text =
        "\xC2\xA3\xE2\x82\xAC"
        "A\xC3"
        "B";
    EXPECT_EQ(FirstCharacters(text, 0), "");
    EXPECT_EQ(FirstCharacters(text, 1), "\xC2\xA3");
    EXPECT_EQ(FirstCharacters(text, 2), "\xC2\xA3\xE2\x82\xAC");
    // Asking for more characters than exist returns the whole text.
    EXPECT_EQ(FirstCharacters(text, 9), text);
    // Every prefix length from 0 to 5 must count back to itself, which ties FirstCharacters to
    // CountCharacters.
    for (std::size_t n = 0; n <= CountCharacters(text); ++n)
        EXPECT_EQ(CountCharacters(FirstCharacters(text, n)), n);
}

}  // namespace
}  // namespace ovrin
