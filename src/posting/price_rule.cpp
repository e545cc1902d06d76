/*
 * Turns a price rule's text into a PriceRule and back, and works out from a rule the sales price
 * offered for a unit cost and the least price its lowest margin allows. Every figure stays decimal
 * text and goes through FormatSum, FormatProduct and FormatQuotient. Work is done at fourteen
 * places, and only the last step rounds to the company's unit places. The figures are checked in
 * ParsePriceRule (never negative, a nonzero step, at most four decimals); the price functions take
 * a rule's figures as they stand.
 */
#include "price_rule.h"

#include <vector>

#include "entry/number_text.h"

namespace ovrin {

namespace {
// Places kept while working: a cost and a factor of four-decimal percents multiply exactly.
constexpr int kWorkingPlaces = 14;
// Also bounds an ending's digits after its point, which IsRuleFigure leaves unchecked when
// point_first is set.
constexpr std::size_t kMostRulePlaces = 4;

// A figure of a rule: digits, optionally a point and at most four decimals; never negative.
bool IsRuleFigure(std::string_view text, bool point_first = false) {
    std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    auto all_digits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // An ending: the point leads and digits follow, as in ".99"; "." and "0.99" fail, and a second
    // point lands in fraction and fails the digit test.
    if (point_first) return point == 0 && !fraction.empty() && all_digits(fraction);
    if (whole.empty() || !all_digits(whole) || !all_digits(fraction)) return false;
    // "12." is refused: a point must have decimals after it.
    if (point != std::string_view::npos && fraction.empty()) return false;
    return fraction.size() <= kMostRulePlaces;
}

// 1 + percent / 100, exactly.
std::string Factor(std::string_view percent) {
    // e.g. "12.5" gives 1.125, so a cost of 8 marks up to 9.
    return FormatSum("1", FormatQuotient(percent, "100", kWorkingPlaces), kWorkingPlaces);
}

// -number, as the text of the sum helpers.
std::string Negated(const std::string& number) {
    return number.front() == '-' ? number.substr(1) : "-" + number;
}

bool IsZero(std::string_view number) {
    return number.find_first_of("123456789") == std::string_view::npos;
}

// The least whole number not below the exact number's text.
std::string Ceiling(const std::string& number) {
    std::string whole = FormatQuotient(number, "1", 0);  // a half away from zero
    // Rounding to the nearest either hit the ceiling or fell one short of it.
    std::string below = FormatSum(whole, Negated(number), kWorkingPlaces);
    // e.g. 12.3 rounds to 12, and 12 - 12.3 is negative, so 13; 12.7 rounds to 13, and 13 - 12.7
    // is not negative, so 13 stays.
    if (below.front() == '-') whole = FormatSum(whole, "1", 0);
    return whole;
}
}  // namespace

Result<PriceRule> ParsePriceRule(std::string_view text) {
    PriceRule rule;
    bool has_markup = false;
    std::size_t at = 0;
    while (at < text.size()) {
        // Words are split at single spaces; doubled spaces give empty words that are skipped, and
        // a tab does not separate words.
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        std::size_t equals = word.find('=');
        std::string_view key = word.substr(0, equals);
        // A word without "=" has an empty value, which no figure test accepts, so it ends in the
        // error below.
        std::string_view value =
            equals == std::string_view::npos ? std::string_view{} : word.substr(equals + 1);
        std::string shown(word);
        // A key given twice keeps its last value.
        if (key == "markup" && IsRuleFigure(value)) {
            rule.markup = value;
            has_markup = true;
        } else if (key == "ending" && IsRuleFigure(value, true) &&
                   value.size() - 1 <= kMostRulePlaces) {
            // The ending's size counts its point, so ".9999" is the longest one accepted.
            rule.ending = value;
        } else if (key == "step" && IsRuleFigure(value) && !IsZero(value)) {
            // A zero step is refused because RulePrice divides by the step.
            rule.step = value;
        } else if (key == "lowest-margin" && IsRuleFigure(value)) {
            rule.lowest_margin = value;
        } else {
            return Error{"the price rule's \"" + shown +
                         "\" is not one of markup=PERCENT, ending=.DIGITS, step=AMOUNT and "
                         "lowest-margin=PERCENT (figures of at most four decimals)"};
        }
    }
    if (!has_markup) return Error{"the price rule has no markup=PERCENT"};
    if (!rule.ending.empty() && !rule.step.empty()) {
        return Error{"the price rule rounds either to an ending or to a step, not both"};
    }
    return rule;
}

// Keys come out in a fixed order whatever order they were read in, and the text reads back to the
// same rule.
std::string PriceRuleText(const PriceRule& rule) {
    std::string text = "markup=" + rule.markup;
    if (!rule.ending.empty()) text += " ending=" + rule.ending;
    if (!rule.step.empty()) text += " step=" + rule.step;
    if (!rule.lowest_margin.empty()) text += " lowest-margin=" + rule.lowest_margin;
    return text;
}

Result<std::optional<std::string>> RulePrice(const PriceRule& rule, std::string_view unit_cost,
                                             int unit_decimals) {
    // The ending's text includes its point, so ".99" needs at least two unit places; this is
    // checked before the cost, so it fails even for a cost of zero.
    if (rule.ending.size() > static_cast<std::size_t>(unit_decimals) + 1) {
        return Error{"the price rule's ending " + rule.ending + " has more places than the " +
                     std::to_string(unit_decimals) + " of the company's prices"};
    }
    // A cost of zero or less gives an empty optional, not an error.
    if (ReadNumber(unit_cost) <= 0) return std::optional<std::string>{};
    const std::string marked = FormatProduct(unit_cost, Factor(rule.markup), kWorkingPlaces);
    if (!rule.step.empty()) {
        // The count of steps is rounded to a whole, a half away from zero: cost 1.00 with markup
        // 2.5 is 1.025, or 20.5 steps of 0.05, so 21 steps, 1.05.
        const std::string steps = FormatQuotient(marked, rule.step, 0);
        return std::optional<std::string>{FormatProduct(steps, rule.step, unit_decimals)};
    }
    if (!rule.ending.empty()) {
        // The least whole number of units that, with the ending, comes to the marked price.
        std::string units = Ceiling(FormatSum(marked, "-" + rule.ending, kWorkingPlaces));
        // e.g. 12.30 marked with ".99": 12.30 - .99 = 11.31, ceiling 12, price 12.99. A count that
        // comes out negative is taken as 0, so a marked 0.50 gives the ending alone, 0.99.
        if (units.front() == '-') units = "0";
        return std::optional<std::string>{FormatSum(units, rule.ending, unit_decimals)};
    }
    // With no ending or step, the price is the marked price rounded at the unit places.
    return std::optional<std::string>{FormatQuotient(marked, "1", unit_decimals)};
}

bool UnderLowestMargin(const PriceRule& rule, std::string_view sales_price,
                       std::string_view unit_cost) {
    if (rule.lowest_margin.empty()) return false;
    const std::string least = FormatProduct(unit_cost, Factor(rule.lowest_margin), kWorkingPlaces);
    // Only a negative difference counts, so a price equal to the least is not under it: cost 10 at
    // margin 10 makes 11, so 10.99 is under and 11.00 is not.
    return FormatSum(sales_price, Negated(least), kWorkingPlaces).front() == '-';
}

std::string LowestSalePrice(const PriceRule& rule, std::string_view unit_cost, int unit_decimals) {
    if (rule.lowest_margin.empty()) return {};
    const std::string least = FormatProduct(unit_cost, Factor(rule.lowest_margin), kWorkingPlaces);
    // One followed by unit_decimals zeros, e.g. "100" at two places.
    const std::string scale = "1" + std::string(static_cast<std::size_t>(unit_decimals), '0');
    // Scaling up lets Ceiling round up at the unit places: cost 9.99 at margin 10 is 10.989, times
    // 100 is 1098.9, up to 1099, back to 10.99.
    const std::string units = Ceiling(FormatProduct(least, scale, kWorkingPlaces));
    return FormatQuotient(units, scale, unit_decimals);
}

}  // namespace ovrin
