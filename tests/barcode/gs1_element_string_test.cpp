/*
 * Tests for reading GS1 element strings. IsElementString decides from the opening characters
 * whether a scan is an element string at all. ParseElementString splits it into
 * application-identifier and data pairs, then derives the GTIN, count, lot and expiry, or refuses
 * it with an error that names the fault. Gs1DateIso turns a YYMMDD field into an ISO date for a
 * given current year. Each test is a table of cases run in one loop, with SCOPED_TRACE naming the
 * case that failed.
 */
#include "barcode/gs1_element_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovrin::barcode {
namespace {

// The group-separator control character, which the cases write where a scanner sends FNC1. It is a
// macro so it can stand as its own literal: written inside "\x1D0209…" the hex escape would
// swallow the digits that follow it.
#define GS "\x1D"

// The whole reading a scan should give. Every field is compared, so a default (an empty text or no
// count) asserts that the reading has none of that value, not that it goes unchecked.
struct ReadCase {
    const char* name;
    std::string scan;
    std::vector<Gs1Element> elements;
    std::string gtin = "";
    std::optional<std::int64_t> count = std::nullopt;
    std::string lot = "";
    std::string expiry = "";
    std::vector<std::string> separators = {};
};

// Element strings as GS1's own examples write them, with the symbology
// identifiers and FNC1 a scanner sends in front of them.
TEST(Gs1ElementString, ReadsTheElementsAndWhatTheyTellOfTheBox) {
    // The cases fix which element wins when several could. (17) expiry is preferred over (15) best
    // before even when it comes second. (37) gives the count over (30): 99 and 7 yield 7, while
    // (30) alone yields 24. Two identical (10) elements collapse into one.
    const ReadCase cases[] = {
        {.name = "GS1-128 with GTIN, expiry and lot",
         .scan = "]C1"
                 "0109501101530003"
                 "17250630"
                 "10ABC123",
         .elements = {{"01", "09501101530003"}, {"17", "250630"}, {"10", "ABC123"}},
         .gtin = "09501101530003",
         .lot = "ABC123",
         .expiry = "250630"},
        {.name = "DataMatrix with a four-digit measure",
         .scan = "]d2"
                 "0195012345678903"
                 "3103000123",
         .elements = {{"01", "95012345678903"}, {"3103", "000123"}},
         .gtin = "95012345678903"},
        {.name = "leading FNC1, content and count, a variable lot last",
         .scan = GS "0209501101530003"
                    "3712" GS "10LOT7",
         .elements = {{"02", "09501101530003"}, {"37", "12"}, {"10", "LOT7"}},
         .gtin = "09501101530003",
         .count = 12,
         .lot = "LOT7"},
        {.name = "a production date and time of its shortest length, eight digits",
         .scan = "]C1"
                 "0109501101530003"
                 "800826021512",
         .elements = {{"01", "09501101530003"}, {"8008", "26021512"}},
         .gtin = "09501101530003"},
        {.name = "QR code with an SSCC alone",
         .scan = "]Q3"
                 "00006141411234567890",
         .elements = {{"00", "006141411234567890"}}},
        {.name = "a scanner's substitute for FNC1",
         .scan = "~0109501101530003"
                 "10a1-b~"
                 "3024",
         .elements = {{"01", "09501101530003"}, {"10", "a1-b"}, {"30", "24"}},
         .gtin = "09501101530003",
         .count = 24,
         .lot = "a1-b",
         .separators = {"~"}},
        {.name = "a substitute several characters long",
         .scan = "]C1"
                 "10L1<GS>17260200",
         .elements = {{"10", "L1"}, {"17", "260200"}},
         .lot = "L1",
         .expiry = "260200",
         .separators = {"<GS>"}},
        {.name = "best before when there is no expiry, FNC1 after a fixed element too",
         .scan = "]C1"
                 "0109501101530003" GS "15260200",
         .elements = {{"01", "09501101530003"}, {"15", "260200"}},
         .gtin = "09501101530003",
         .expiry = "260200"},
        {.name = "expiry before best before, count of items before variable count",
         .scan = "]e0"
                 "15260101"
                 "17270101"
                 "3099" GS "377",
         .elements = {{"15", "260101"}, {"17", "270101"}, {"30", "99"}, {"37", "7"}},
         .count = 7,
         .expiry = "270101"},
        {.name = "a repeated element that says the same",
         .scan = "]C1"
                 "10X" GS "10X",
         .elements = {{"10", "X"}},
         .lot = "X"},
        {.name = "leap day",
         .scan = "]C1"
                 "17240229",
         .elements = {{"17", "240229"}},
         .expiry = "240229"},
    };
    // IsElementString is checked with the same options before parsing, so a case with a custom
    // separator must be recognised as well as parsed. An ASSERT ends the whole test, so later
    // cases are not run after a failure.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Gs1Options options{.separators = c.separators};
        ASSERT_TRUE(IsElementString(c.scan, options));
        Result<Gs1Reading> reading = ParseElementString(c.scan, options);
        ASSERT_TRUE(reading) << reading.error();
        // Checked before the loop so that indexing the reading's elements by the expected count
        // cannot run past its end.
        ASSERT_EQ(reading->elements.size(), c.elements.size());
        for (std::size_t i = 0; i < c.elements.size(); ++i) {
            EXPECT_EQ(reading->elements[i].ai, c.elements[i].ai);
            EXPECT_EQ(reading->elements[i].data, c.elements[i].data);
        }
        EXPECT_EQ(reading->gtin, c.gtin);
        EXPECT_EQ(reading->count, c.count);
        EXPECT_EQ(reading->lot, c.lot);
        EXPECT_EQ(reading->expiry, c.expiry);
    }
}

// The expected error as a fragment only: the message must contain it but may say more, such as the
// full check-digit detail after "has the check".
struct FaultCase {
    std::string scan;
    const char* because;
};

TEST(Gs1ElementString, AMalformedStringIsRefusedWithWhatIsWrong) {
    const FaultCase cases[] = {
        {.scan = "]C1"
                 "0109501101530004",
         .because = "(01) 09501101530004 has the check digit 4"},
        {.scan = "]C1"
                 "01095011015300",
         .because = "(01) needs 14 characters, it has 12"},
        {.scan = "]C1"
                 "010950110153" GS "10A",
         .because = "(01) needs 14 characters, it has 10"},
        {.scan = "]C1"
                 "00006141411234567891",
         .because = "(00) 006141411234567891 has the check"},
        {.scan = "]C1"
                 "0109501101530003"
                 "17251340",
         .because = "(17) 251340 is not a date"},
        {.scan = "]C1"
                 "17230229",
         .because = "(17) 230229 is not a date"},
        {.scan = "]C1"
                 "15250431",
         .because = "(15) 250431 is not a date"},
        {.scan = "]C1"
                 "10"
                 "ABCDEFGHIJKLMNOPQRSTU",
         .because = "(10) needs 1 to 20 characters, it has 21"},
        {.scan = "]C1"
                 "10" GS "17250101",
         .because = "(10) needs 1 to 20 characters, it has 0"},
        {.scan = "]C1"
                 "3712A",
         .because = "(37) holds a character that is not a digit"},
        {.scan = "]C1"
                 "10AB CD",
         .because = "(10) holds a character outside the GS1 character set"},
        {.scan = "]C1"
                 "0109501101530003"
                 "2312",
         .because = "no application identifier starts \"2312\""},
        {.scan = "]C1"
                 "X",
         .because = "no application identifier starts \"X\" (character 1)"},
        {.scan = "]C1", .because = "holds no element"},
        {.scan = GS GS, .because = "holds no element"},
        {.scan = "]C1"
                 "0109501101530003"
                 "0295012345678903",
         .because = "(01) and (02)"},
        {.scan = "]C1"
                 "10A" GS "10B",
         .because = "(10) is given twice, differently"},
        {.scan = "0109501101530003", .because = "not a GS1 element string"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.scan);
        // Parsed with default options, so only the control character separates elements here.
        Result<Gs1Reading> reading = ParseElementString(c.scan);
        ASSERT_FALSE(reading);
        // The full message is streamed on failure so that a mismatched wording shows what was
        // actually said.
        EXPECT_NE(reading.error().find(c.because), std::string::npos) << reading.error();
    }
}

TEST(Gs1ElementString, OnlyGs1IdentifiersAndFnc1MarkAnElementString) {
    struct Case {
        std::string scan;
        bool element_string;
    };
    // The symbology identifier is matched with its case, and only the GS1 forms count. A leading
    // FNC1 with no identifier is enough, while a plain Code 128 or EAN-13 identifier, bare digits
    // or an empty scan are not.
    const Case cases[] = {
        {.scan = "]C10109501101530003", .element_string = true},
        {.scan = "]c10109501101530003", .element_string = false},  // identifiers keep their case
        {.scan = "]e00109501101530003", .element_string = true},
        {.scan = "]Q30109501101530003", .element_string = true},
        {.scan = GS "0109501101530003", .element_string = true},
        {.scan = "]C0ABC", .element_string = false},            // plain Code 128
        {.scan = "]E05012345678900", .element_string = false},  // plain EAN-13
        {.scan = "5012345678900", .element_string = false},
        {.scan = "PAP000001", .element_string = false},
        {.scan = "", .element_string = false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsElementString(c.scan), c.element_string) << c.scan;
}

TEST(Gs1DateIso, TheCenturyFollowsTheStandardsWindowAndDayZeroIsTheMonthsLast) {
    struct Case {
        const char* yymmdd;
        int this_year;
        const char* iso;
    };
    // Worked cases with this_year 2025: "75" is 50 years ahead and becomes 2075, while "76" is 51
    // ahead and falls back to 1976. In 2099, "00" moves forward to 2100. Day 00 means the month's
    // last day: 2026 February gives the 28th, leap-year 2024 the 29th. Month 13 or a five-digit
    // field gives an empty result.
    const Case cases[] = {
        {.yymmdd = "250630", .this_year = 2025, .iso = "2025-06-30"},
        {.yymmdd = "260200", .this_year = 2025, .iso = "2026-02-28"},
        {.yymmdd = "240200", .this_year = 2025, .iso = "2024-02-29"},
        {.yymmdd = "750101", .this_year = 2025, .iso = "2075-01-01"},  // 50 years ahead
        {.yymmdd = "760101", .this_year = 2025, .iso = "1976-01-01"},  // 51: the last century
        {.yymmdd = "000101", .this_year = 2099, .iso = "2100-01-01"},
        {.yymmdd = "001301", .this_year = 2025, .iso = ""},
        {.yymmdd = "25063", .this_year = 2025, .iso = ""},
    };
    // The year is passed in rather than read from the clock, so each century case stays the same
    // whenever the test runs.
    for (const Case& c : cases)
        EXPECT_EQ(Gs1DateIso(c.yymmdd, c.this_year), c.iso) << c.yymmdd;
}

}  // namespace
}  // namespace ovrin::barcode
