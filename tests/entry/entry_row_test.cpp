#include "entry/entry_row.h"

#include <gtest/gtest.h>

#include <string>

namespace ovrin {
namespace {

TEST(EntryRowTest, QuantityIsNormalisedOnLeaving) {
    struct Case {
        const char* typed;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        {"0.999", 2, "1.00"}, {"0.994", 2, "0.99"}, {"0.004", 2, "1.00"},
        {"3", 2, "3.00"},     {"", 2, "1.00"},      {"0.4", 0, "1"},
        {"1.5", 0, "2"},      {"0.5", 2, "0.50"},   {"-5", 0, "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalisedQuantity(c.typed, c.decimals), c.shown) << c.typed;
    }
    EXPECT_EQ(NormalisedPrice("  ", 2), "  ");
    EXPECT_EQ(NormalisedPrice("10", 2), "10.00");
    EXPECT_EQ(NormalisedPrice("2.5", 0), "3");
}

TEST(EntryRowTest, RefreshEntryStates) {
    EntryContext picked{true, "1.75", 2, 2};

    EntryRow none{"4", "10", "2.50", "3", true, true};
    RefreshEntry(none, EntryContext{false, "1.75", 2, 2});
    EXPECT_EQ(none.quantity, "1.00");
    EXPECT_EQ(none.total + none.unit + none.sale, "");
    EXPECT_FALSE(none.fields_enabled);
    EXPECT_FALSE(none.load_enabled);

    EntryRow incomplete{"0", "10", "", "3"};
    RefreshEntry(incomplete, picked);
    EXPECT_EQ(incomplete.unit, "1.75");
    EXPECT_TRUE(incomplete.fields_enabled);
    EXPECT_FALSE(incomplete.load_enabled);

    EntryRow priced{"4", "10", "", " "};
    RefreshEntry(priced, picked);
    EXPECT_EQ(priced.unit, "2.50");
    EXPECT_FALSE(priced.load_enabled);

    EntryRow ready{"4", "10", "", "3"};
    RefreshEntry(ready, picked);
    EXPECT_EQ(ready.unit, "2.50");
    EXPECT_TRUE(ready.load_enabled);
    EXPECT_EQ(ready.quantity, "4");  // typing is not normalised here

    // The unit cost is the exact quotient rounded: 10.11 / 6 = 1.685 shows (and posts) 1.69.
    EntryRow half{"6", "10.11", "", "3"};
    RefreshEntry(half, picked);
    EXPECT_EQ(half.unit, "1.69");
}

// Scanner-first entry: a blank total stands for the quantity at the default unit cost, so the
// line is complete without one; a typed total still decides the unit cost.
TEST(EntryRowTest, ABlankTotalMeansTheDefaultUnitCostWhenAsked) {
    struct Case {
        const char* quantity;
        const char* total;
        const char* sale;
        const char* default_cost;
        bool scanner;
        const char* unit;
        const char* implied;
        bool load;
    };
    const Case cases[] = {
        {"1.00", "", "2.00", "1.75", true, "1.75", "1.75", true},
        {"2.5", "", "2.00", "1.15", true, "1.15", "2.88", true},  // 2.875 exactly
        {"2.5", " ", "2.00", "1.15", true, "1.15", "2.88", true},
        {"1.00", "", "", "1.75", true, "1.75", "1.75", false},   // no sale price yet
        {"0", "", "2.00", "1.75", true, "1.75", "", false},      // no quantity
        {"1.00", "", "2.00", "", true, "", "", false},           // no cost known
        {"4", "10", "2.00", "1.75", true, "2.50", "", true},     // a typed total decides
        {"1.00", "", "2.00", "1.75", false, "1.75", "", false},  // as before without it
    };
    for (const Case& c : cases) {
        EntryRow row{c.quantity, c.total, "", c.sale};
        EntryContext context{true, c.default_cost, 2, 2};
        context.blank_total_at_unit_cost = c.scanner;
        RefreshEntry(row, context);
        SCOPED_TRACE(std::string(c.quantity) + " | " + c.total + " | " + c.default_cost);
        EXPECT_EQ(row.unit, c.unit);
        EXPECT_EQ(row.implied_total, c.implied);
        EXPECT_EQ(row.load_enabled, c.load);
    }
}

// A price offered from the cost comes only with a typed total, and it completes the line.
TEST(EntryRowTest, ATypedTotalTakesTheSalePriceOfferedForItsUnitCost) {
    EntryContext context{true, "1.75", 0, 2};
    std::string asked;
    context.sale_for_cost = [&](const std::string& cost) {
        asked = cost;
        return cost == "0.00" ? std::string() : "9.99";
    };
    EntryRow typed{"4", "10", "", ""};
    RefreshEntry(typed, context);
    EXPECT_EQ(asked, "2.50");
    EXPECT_EQ(typed.sale, "9.99");
    EXPECT_TRUE(typed.load_enabled);

    asked.clear();
    EntryRow blank_total{"4", "", "", "3.00"};
    RefreshEntry(blank_total, context);
    EXPECT_EQ(asked, "");  // no cost typed: the product's own price stands
    EXPECT_EQ(blank_total.sale, "3.00");

    EntryRow no_offer{"4", "0", "", "3.00"};
    RefreshEntry(no_offer, context);
    EXPECT_EQ(no_offer.sale, "3.00");
}

}  // namespace
}  // namespace ovrin
