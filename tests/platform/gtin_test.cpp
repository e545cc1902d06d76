/*
 * Tests for barcode handling. Gtin14 accepts digit strings of the GTIN lengths (8, 12, 13 or 14),
 * checks their check digit and pads them with zeros to fourteen digits, so every form of one item
 * compares equal. Gtin13Of gives the EAN-13 form of a fourteen-digit GTIN. StoredBarcode trims
 * blanks from the ends, stores GTINs in their fourteen-digit form and keeps any other printable
 * code as written. It refuses blanks-only text, inner blanks or non-ASCII bytes, and overlong
 * codes.
 */
#include "platform/sdo/gtin.h"

#include <gtest/gtest.h>

#include <string>

namespace ovrin::sdo {
namespace {

// One table row for either function. gtin14 is the expected result, and because is a piece of text
// the error must contain when gtin14 is null.
struct GtinCase {
    const char* text;
    const char* gtin14;  // nullptr: refused
    const char* because = "";
};

// The check digit for 96385074: weighting the first seven digits 3,1,3,... from the right gives a
// sum of 86, and 90 − 86 = 4. That is why 96385075 is refused and its error names 4. Eleven or
// fifteen digits, a letter, and empty text are not GTIN lengths of digits, so they fail before any
// check digit is computed.
TEST(Gtin, EveryLengthComparesAsFourteenDigitsAndAWrongCheckDigitIsRefused) {
    const GtinCase cases[] = {
        {.text = "036000291452", .gtin14 = "00036000291452"},    // UPC-A
        {.text = "0036000291452", .gtin14 = "00036000291452"},   // the same item as EAN-13
        {.text = "96385074", .gtin14 = "00000096385074"},        // EAN-8
        {.text = "95012345678903", .gtin14 = "95012345678903"},  // ITF-14 of a case
        {.text = "5012345678900", .gtin14 = "05012345678900"},
        {.text = "5012345678901", .gtin14 = nullptr, .because = "it should be 0"},
        {.text = "96385075", .gtin14 = nullptr, .because = "it should be 4"},
        {.text = "50123456789", .gtin14 = nullptr, .because = "not a GTIN"},
        {.text = "501234567890123", .gtin14 = nullptr, .because = "not a GTIN"},
        {.text = "50123456789A0", .gtin14 = nullptr, .because = "not a GTIN"},
        {.text = "", .gtin14 = nullptr, .because = "not a GTIN"},
    };
    for (const GtinCase& c : cases) {
        SCOPED_TRACE(c.text);
        Result<std::string> gtin = Gtin14(c.text);
        if (c.gtin14) {
            ASSERT_TRUE(gtin) << gtin.error();
            EXPECT_EQ(gtin.value(), c.gtin14);
        } else {
            ASSERT_FALSE(gtin);
            EXPECT_NE(gtin.error().find(c.because), std::string::npos) << gtin.error();
        }
    }
}

// Only a GTIN-14 whose first digit is 0 drops to thirteen digits. A case code starting with 9 has
// no EAN-13 form. A thirteen-digit input is not a GTIN-14, so it gives none either.
TEST(Gtin, OnlyAGtinWithALeadingZeroHasAnEan13) {
    EXPECT_EQ(Gtin13Of("05012345678900").value_or(""), "5012345678900");
    EXPECT_FALSE(Gtin13Of("95012345678903"));
    EXPECT_FALSE(Gtin13Of("5012345678900"));
}

TEST(StoredBarcode, GtinsAreKeptAsGtin14OtherCodesAsWrittenWithoutBlanksAround) {
    const GtinCase cases[] = {
        {.text = " 5012345678900 ", .gtin14 = "05012345678900"},
        {.text = "ABC-123/7", .gtin14 = "ABC-123/7"},
        {.text = "1234567890", .gtin14 = "1234567890"},  // ten digits: no GTIN, no check digit
        {.text = "5012345678901", .gtin14 = nullptr, .because = "check digit"},
        {.text = "   ", .gtin14 = nullptr, .because = "empty"},
        {.text = "AB CD", .gtin14 = nullptr, .because = "printable"},
        {.text = "AB\tCD", .gtin14 = nullptr, .because = "printable"},
        {.text = "\xC3\xA9", .gtin14 = nullptr, .because = "printable"},
        {.text = "0123456789012345678901234567890123456789012345678",
         .gtin14 = nullptr,
         .because = "longer than 48"},
    };
    for (const GtinCase& c : cases) {
        SCOPED_TRACE(c.text);
        Result<std::string> stored = StoredBarcode(c.text);
        if (c.gtin14) {
            ASSERT_TRUE(stored) << stored.error();
            EXPECT_EQ(stored.value(), c.gtin14);
        } else {
            ASSERT_FALSE(stored);
            EXPECT_NE(stored.error().find(c.because), std::string::npos) << stored.error();
        }
    }
}

}  // namespace
}  // namespace ovrin::sdo
