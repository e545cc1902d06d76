#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace ovrin {

// How a sales price follows from the unit cost at receipt: a markup in percent on the cost, then
// either up to the next price with an ending (".99": 12.30 becomes 12.99) or to the nearest
// step (0.05: 1.025 becomes 1.05, a half going up), or at the unit places alone; and the lowest
// margin a sales price may leave before the user is asked. Figures are kept as their text, so
// every result is the exact decimal one, rounded as stated.
struct PriceRule {
    std::string markup;         // percent, from 0
    std::string ending;         // ".99"; "" for none
    std::string step;           // "0.05"; "" for none
    std::string lowest_margin;  // percent, from 0; "" for none
};

// Reads a rule as a command line or the company gives it: "markup=40 ending=.99
// lowest-margin=10" or "markup=40 step=0.05". markup is required; ending and step exclude each
// other; each figure has at most four decimals.
Result<PriceRule> ParsePriceRule(std::string_view text);

// The rule as ParsePriceRule reads it.
std::string PriceRuleText(const PriceRule& rule);

// The sales price the rule offers for a unit cost, at the company's unit places; none for a cost
// of zero or less, which says nothing of a price. Error when the ending has more places than the
// company's prices.
Result<std::optional<std::string>> RulePrice(const PriceRule& rule, std::string_view unit_cost,
                                             int unit_decimals);

// Whether a sales price is under cost × (1 + lowest margin), exactly; false without a lowest
// margin.
bool UnderLowestMargin(const PriceRule& rule, std::string_view sales_price,
                       std::string_view unit_cost);

// The least price at the company's unit places that is not under the lowest margin: cost × (1 +
// lowest margin) rounded up; "" without a lowest margin.
std::string LowestSalePrice(const PriceRule& rule, std::string_view unit_cost, int unit_decimals);

}  // namespace ovrin
