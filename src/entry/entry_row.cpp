/*
 * Derives the entry row's unit cost, sales price and enabled controls from its texts. It also
 * tidies quantity and price texts when the user leaves their boxes.
 */
#include "entry_row.h"

#include "number_text.h"

namespace ovrin {

void RefreshEntry(EntryRow& row, const EntryContext& context) {
    if (!context.product_picked) {
        row.quantity = FormatDecimal(1, context.qty_decimals);
        row.total.clear();
        row.unit.clear();
        row.sale.clear();
        row.implied_total.clear();
        row.load_enabled = false;
        row.fields_enabled = false;
        return;
    }
    double quantity = ReadNumber(row.quantity);
    row.implied_total.clear();
    // In scanner-first entry a blank total stands for the default unit cost: quantity 3 at 2.50
    // with 2 decimals implies 7.50.
    if (quantity > 0 && IsBlank(row.total) && context.blank_total_at_unit_cost &&
        !IsBlank(context.default_unit_cost)) {
        row.unit = context.default_unit_cost;
        row.implied_total =
            FormatProduct(row.quantity, context.default_unit_cost, context.unit_decimals);
        row.load_enabled = !IsBlank(row.sale);
    } else if (quantity > 0 && !IsBlank(row.total)) {
        row.unit = FormatQuotient(row.total, row.quantity, context.unit_decimals);
        if (context.sale_for_cost) {
            std::string offered = context.sale_for_cost(row.unit);
            if (!offered.empty()) row.sale = std::move(offered);
        }
        row.load_enabled = !IsBlank(row.sale);
    } else {
        row.unit = context.default_unit_cost;
        row.load_enabled = false;
    }
    row.fields_enabled = true;
}

std::string NormalisedQuantity(const std::string& text, int qty_decimals) {
    std::string formatted = FormatDecimal(ReadNumber(text), qty_decimals);
    // 0.004 at 2 decimals reads as 0.00 and so becomes 1.00.
    return ReadNumber(formatted) > 0 ? formatted : FormatDecimal(1, qty_decimals);
}

std::string NormalisedPrice(const std::string& text, int unit_decimals) {
    return IsBlank(text) ? text : FormatDecimal(ReadNumber(text), unit_decimals);
}

}  // namespace ovrin
