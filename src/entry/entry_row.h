#pragma once

#include <functional>
#include <string>

namespace ovrin {

// The entry row as its controls show it: the texts are the entry.
struct EntryRow {
    std::string quantity;  // txtQty
    std::string total;     // txtTotal
    std::string unit;      // lblUnit
    std::string sale;      // txtSP
    bool fields_enabled = false;
    bool load_enabled = false;
    // The total a blank Total CP stands for when a blank total means the default unit cost;
    // "" otherwise.
    std::string implied_total = {};
};

// What the row depends on besides its own texts.
struct EntryContext {
    bool product_picked = false;
    std::string default_unit_cost;
    int qty_decimals = 0;
    int unit_decimals = 0;
    // Scanner-first entry: a blank total means the quantity at the default unit cost, so the
    // line is complete without one.
    bool blank_total_at_unit_cost = false;
    // The sales price offered for a unit cost the user typed a total for ("" for none); unset
    // when the sales price is not offered from the cost.
    std::function<std::string(const std::string& unit_cost)> sale_for_cost = {};
};

// Derives the unit cost and decides which controls are enabled, from the texts as they stand.
// Without a picked product the row is reset to quantity 1 and empty prices.
void RefreshEntry(EntryRow& row, const EntryContext& context);

// The quantity as it reads after leaving the box: formatted, and 1 when it rounds to 0 or less.
std::string NormalisedQuantity(const std::string& text, int qty_decimals);
// A price as it reads after leaving its box: formatted, or left as it is when blank.
std::string NormalisedPrice(const std::string& text, int unit_decimals);

}  // namespace ovrin
