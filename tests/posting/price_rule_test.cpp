/*
 * Tests a price rule parsed from text made of markup, ending, step and lowest-margin keywords.
 * RulePrice turns a cost into a price string with the company's places, and PriceRuleText writes a
 * parsed rule back as text. UnderLowestMargin compares a price with the lowest margin over a cost,
 * and LowestSalePrice gives the least price that is not under it. Every case starts from
 * ParsePriceRule, and the expected values are decimal strings, so each result is compared exactly.
 */
#include "posting/price_rule.h"

#include <gtest/gtest.h>

namespace ovrin {
namespace {

TEST(PriceRuleTest, ThePriceIsTheExactMarkupRoundedAsTheRuleSays) {
    // Worked: markup=40 on 2.50 is 3.50; with ending=.99 it goes up to 3.99. markup=10 ending=.95
    // on 0.50 is 0.55, which goes up to 0.95. markup=20 step=0.25 on 10.00 is 12.00, exactly 48
    // steps.
    struct Case {
        const char* rule;
        const char* cost;
        // The company's decimal places; the price string always carries that many, so markup=0
        // ending=.5 at 3 places gives "0.500".
        int places;
        // No value means the rule gives no price for this cost, which is not the same as a
        // refusal.
        std::optional<std::string> price;
    };
    const Case cases[] = {
        {"markup=40", "2.50", 2, "3.50"},
        // Halves at the unit places go up: 0.045 and 1.125.
        {"markup=50", "0.03", 2, "0.05"},
        {"markup=12.5", "1.00", 2, "1.13"},
        // A four-decimal percent is exact: 3 x 1.333333 is 3.999999.
        {"markup=33.3333", "3.00", 2, "4.00"},
        {"markup=0", "7.125", 3, "7.125"},
        // Up to the next price with the ending; a price that has it already stays.
        {"markup=40 ending=.99", "2.50", 2, "3.99"},
        {"markup=0 ending=.99", "12.99", 2, "12.99"},
        {"markup=0 ending=.99", "13.00", 2, "13.99"},
        {"markup=0 ending=.49", "12.50", 2, "13.49"},
        {"markup=0 ending=.49", "12.49", 2, "12.49"},
        {"markup=10 ending=.95", "0.50", 2, "0.95"},
        {"markup=0 ending=.5", "0.001", 3, "0.500"},
        // To the nearest step, a half going up: 20.4, 20.6 and 20.5 steps of 0.05.
        {"markup=0 step=0.05", "1.02", 2, "1.00"},
        {"markup=0 step=0.05", "1.03", 2, "1.05"},
        {"markup=0 step=0.05", "1.025", 3, "1.050"},
        {"markup=20 step=0.25", "10.00", 2, "12.00"},
        // A cost of nothing says nothing of a price.
        {"markup=40 ending=.99", "0.00", 2, std::nullopt},
        {"markup=40", "0", 2, std::nullopt},
    };
    for (const Case& c : cases) {
        Result<PriceRule> rule = ParsePriceRule(c.rule);
        // Stops at the first rule that does not parse and names it, so a bad table row cannot pass
        // as a wrong price.
        ASSERT_TRUE(rule.ok()) << c.rule << ": " << rule.error();
        // Two outcomes are kept apart here: an error means RulePrice refused, and an empty
        // optional means there is no price.
        Result<std::optional<std::string>> price = RulePrice(rule.value(), c.cost, c.places);
        ASSERT_TRUE(price.ok()) << c.rule << ": " << price.error();
        EXPECT_EQ(price.value(), c.price) << c.rule << " on " << c.cost;
    }
    // The rule parses, but its three-place ending cannot be met at two places, so the refusal
    // comes from RulePrice, not from the parser.
    Result<std::optional<std::string>> finer =
        RulePrice(ParsePriceRule("markup=0 ending=.999").value(), "1.00", 2);
    ASSERT_FALSE(finer.ok());
    EXPECT_EQ(finer.error(),
              "the price rule's ending .999 has more places than the 2 of the company's prices");
}

TEST(PriceRuleTest, ARuleIsReadWholeOrRefusedWithTheReason) {
    for (const char* text : {"markup=40", "markup=40 ending=.99 lowest-margin=10",
                             "markup=12.5 step=0.05", "markup=0 lowest-margin=2.25"}) {
        Result<PriceRule> rule = ParsePriceRule(text);
        ASSERT_TRUE(rule.ok()) << text << ": " << rule.error();
        // The expected text is the input itself, so each of these four rules is already in the
        // form PriceRuleText writes.
        EXPECT_EQ(PriceRuleText(rule.value()), text);
    }
    struct Case {
        const char* text;
        const char* says;
    };
    // Only the start of each message is checked. A four-decimal markup parses, but five decimals,
    // a negative markup, a zero step, an ending without its point, an unknown keyword and a comma
    // as the decimal mark are all refused.
    const Case refused[] = {
        {"", "the price rule has no markup=PERCENT"},
        {"ending=.99", "the price rule has no markup=PERCENT"},
        {"markup=40 ending=.99 step=0.05",
         "the price rule rounds either to an ending or to a step, not both"},
        {"markup=-5", "the price rule's \"markup=-5\" is not one of"},
        {"markup=1.23456", "the price rule's \"markup=1.23456\" is not one of"},
        {"markup=40 step=0", "the price rule's \"step=0\" is not one of"},
        {"markup=40 ending=99", "the price rule's \"ending=99\" is not one of"},
        {"markup=40 colour=red", "the price rule's \"colour=red\" is not one of"},
        {"markup=4,5", "the price rule's \"markup=4,5\" is not one of"},
    };
    for (const Case& c : refused) {
        Result<PriceRule> rule = ParsePriceRule(c.text);
        ASSERT_FALSE(rule.ok()) << c.text;
        // rfind from position 0 can only match at 0, so this is a starts-with test.
        EXPECT_EQ(rule.error().rfind(c.says, 0), 0u) << rule.error();
    }
}

TEST(PriceRuleTest, APriceUnderTheLowestMarginIsToldExactly) {
    const PriceRule rule = ParsePriceRule("markup=40 lowest-margin=10").value();
    struct Case {
        const char* price;
        bool under;
    };
    // Cost 2.00 at a lowest margin of 10 percent: 2.20 exactly is not under.
    for (const Case& c :
         {Case{"2.19", true}, Case{"2.20", false}, Case{"2.21", false}, Case{"0", true}}) {
        // The arguments are the rule, then the price, then the cost; only a price strictly below
        // cost times one plus the margin counts as under.
        EXPECT_EQ(UnderLowestMargin(rule, c.price, "2.00"), c.under) << c.price;
    }
    // A rule with no lowest-margin never reports a price as under, even 0.01 against a cost of
    // 2.00.
    EXPECT_FALSE(UnderLowestMargin(ParsePriceRule("markup=40").value(), "0.01", "2.00"));
}

// The least price the question names is the lowest margin's exact price, rounded up to the
// company's places: a price at it is never under.
TEST(PriceRuleTest, TheLowestSalePriceIsRoundedUp) {
    struct Case {
        const char* rule;
        const char* cost;
        int places;
        const char* lowest;
    };
    // Unlike RulePrice's half-up rounding, this rounds up whenever there is any remainder: 8.51 ×
    // 1.10 = 9.361 gives 9.37.
    const Case cases[] = {
        {"markup=40 lowest-margin=10", "2.00", 2, "2.20"},      // exact
        {"markup=40 lowest-margin=10", "8.51", 2, "9.37"},      // 9.361 up
        {"markup=40 lowest-margin=12.5", "0.07", 2, "0.08"},    // 0.07875 up
        {"markup=40 lowest-margin=12.5", "0.07", 4, "0.0788"},  // 0.07875 up
        {"markup=40 lowest-margin=0", "3", 0, "3"},
        {"markup=40 lowest-margin=33.3333", "1.00", 2, "1.34"},  // 1.333333 up
        {"markup=40", "2.00", 2, ""},
    };
    for (const Case& c : cases) {
        const PriceRule rule = ParsePriceRule(c.rule).value();
        const std::string lowest = LowestSalePrice(rule, c.cost, c.places);
        EXPECT_EQ(lowest, c.lowest) << c.rule << " at " << c.cost;
        // An empty result means the rule has no lowest margin, so there is nothing to check
        // against it.
        if (!lowest.empty()) {
            EXPECT_FALSE(UnderLowestMargin(rule, lowest, c.cost)) << c.rule;
        }
    }
}

}  // namespace
}  // namespace ovrin
