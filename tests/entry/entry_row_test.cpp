#include "entry/entry_row.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ovrin
