/*
 * Checks the pure release rules used at start-up. ParseRelease and ReleaseKey turn a four-part
 * release text into a comparable key. CheckDataVersion judges company data against the per-major
 * minimum releases, with a separate range and minimums for the Instant flag. CheckEngine compares
 * the installed engine release with the data's. CheckCompanyList warns about the chosen company
 * name. Each check returns a list of findings; an empty list means accepted, and refuses marks a
 * finding that stops the use of the data.
 */
#include "support/release_checks.h"

#include <gtest/gtest.h>

namespace ovrin {
namespace {

TEST(ReleaseChecksTest, KeysCompareMinorBuildAndRevision) {
    EXPECT_EQ(ReleaseKey(*ParseRelease("13.3.29.159")), "000300290159");
    EXPECT_EQ(ReleaseKey(*ParseRelease("24.0.68.0")), "000000680000");
    for (const char* bad : {"", "31", "31.0.378", "31.0.378.0.1", "v31.0.378.0", "31.0.x.0",
                            "31.0.378.0 ", "31..378.0"}) {
        EXPECT_FALSE(ParseRelease(bad).has_value()) << bad;
    }
}

TEST(ReleaseChecksTest, EverySupportedMajorNeedsItsRelease) {
    struct Case {
        const char* below;
        const char* required;
        const char* above;
    };
    const Case cases[] = {
        {"24.0.67.9", "24.0.68.0", "24.0.68.1"},    {"25.0.65.0", "25.0.66.0", "25.1.0.0"},
        {"26.0.83.99", "26.0.84.0", "26.0.84.1"},   {"27.0.459.0", "27.0.460.0", "27.0.461.0"},
        {"28.0.183.0", "28.0.184.0", "28.0.185.0"}, {"29.0.251.0", "29.0.252.0", "29.0.253.0"},
        {"30.0.169.0", "30.0.170.0", "30.0.171.0"}, {"31.0.377.0", "31.0.378.0", "31.0.379.0"},
    };
    for (const Case& c : cases) {
        auto below = CheckDataVersion(c.below, false);
        ASSERT_EQ(below.size(), 1u) << c.below;
        EXPECT_TRUE(below[0].refuses);
        EXPECT_EQ(below[0].text, std::string("The selected Sage 50 data files are version ") +
                                     c.below + " and needs to be updated to v" + c.required);
        EXPECT_TRUE(CheckDataVersion(c.required, false).empty()) << c.required;
        EXPECT_TRUE(CheckDataVersion(c.above, false).empty()) << c.above;
    }
}

// A release below the supported majors is refused with the update advice appended. A release that
// is valid only for Instant is refused when the flag is false. Text that does not parse gets the
// invalid-version message.
TEST(ReleaseChecksTest, OutOfRangeAndInvalid) {
    auto old = CheckDataVersion("23.0.3.139", false);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_TRUE(old[0].refuses);
    EXPECT_EQ(old[0].title, "Incorrect Sage 50 Data Version");
    EXPECT_EQ(old[0].text,
              "The selected Sage 50 data files are version 23.0.3.139\nThis program will only "
              "work with Sage 50 versions 24 to 31\n" +
                  UpdateAdvice());
    EXPECT_NE(old[0].text.find("\"Check for Update\""), std::string::npos);
    // The Instant range is not the Sage 50 one.
    auto instant_release = CheckDataVersion("15.0.10.10", false);
    ASSERT_EQ(instant_release.size(), 1u);
    EXPECT_EQ(instant_release[0].title, "Incorrect Sage 50 Data Version");
    auto invalid = CheckDataVersion("thirty-one", false);
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid[0].text, "Invalid Sage Data Version thirty-one");
}

TEST(ReleaseChecksTest, InstantDataIsJudgedByTheInstantRule) {
    const std::string opening = "The selected Sage Instant data files are version ";
    const std::string out_of_range =
        "\nThis program will only work with Sage 50 versions 24 to 31 or Sage Instant versions 15 "
        "to 31\n" +
        UpdateAdvice();
    struct Case {
        const char* version;
        std::string tail;  // after the opening and the version; empty: accepted, no message
    };
    const Case cases[] = {
        {"15.0.10.10", ""},
        {"15.0.11.158", ""},
        {"15.1.18.190", ""},  // nothing more is advised for Instant
        {"15.0.10.9", " and needs to be v15.0.10.10 in order to work with Sage Instant"},
        {"15.0.9.999", " and needs to be v15.0.10.10 in order to work with Sage Instant"},
        {"16.0.14.146", " and needs to be updated to v16.0.14.147"},
        {"16.0.14.147", ""},
        {"23.0.3.139", ""},
        {"31.0.378.0", ""},
        {"14.1.26.246", out_of_range},
        {"14.0.17.157", out_of_range},
        {"12.0.1.60", out_of_range},
        {"32.0.0.0", out_of_range},
    };
    for (const Case& c : cases) {
        std::vector<CheckFinding> found = CheckDataVersion(c.version, true);
        if (c.tail.empty()) {
            // EXPECT_ evaluates the streamed message only on failure, so found[0] is read only
            // when found is not empty.
            EXPECT_TRUE(found.empty()) << c.version << ": " << found[0].text;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.version;
        EXPECT_TRUE(found[0].refuses) << c.version;
        EXPECT_EQ(found[0].title, "Incorrect Sage Instant Data Version") << c.version;
        EXPECT_EQ(found[0].text, opening + c.version + c.tail);
    }
}

// CheckEngine reports a missing engine by the data's major, reports a different installed release
// as a bad version, and is silent when the two match. CheckCompanyList warns without refusing when
// the chosen name occurs twice or not at all, and is silent when it occurs once.
TEST(ReleaseChecksTest, EngineAndCompanyList) {
    auto missing = CheckEngine("", "31.0.378.0");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].title, "SDO Not Found");
    EXPECT_EQ(missing[0].text, "Sage 50 v31 SDO has not been installed on this computer");
    auto old = CheckEngine("30.0.170.0", "31.0.378.0");
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].title, "Bad SDO Version");
    EXPECT_EQ(old[0].text, "Your Sage SDO is v30.0.170.0");
    EXPECT_TRUE(CheckEngine("31.0.378.0", "31.0.378.0").empty());

    std::vector<std::string> names = {"Alpha Ltd", "Beta Ltd", "Alpha Ltd"};
    auto twice = CheckCompanyList(names, "Alpha Ltd", "31.0.378.0");
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].text,
              "WARNING - You have duplicate company names in your Sage v31 Company file. Please "
              "check that the correct company has been selected.");
    EXPECT_FALSE(twice[0].refuses);
    auto absent = CheckCompanyList(names, "Gamma Ltd", "31.0.378.0");
    ASSERT_EQ(absent.size(), 1u);
    EXPECT_EQ(absent[0].text.substr(0, 42), "WARNING - Company name was not found in yo");
    EXPECT_TRUE(CheckCompanyList(names, "Beta Ltd", "31.0.378.0").empty());
}

}  // namespace
}  // namespace ovrin
