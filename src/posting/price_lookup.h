#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "support/company_connection.h"

namespace ovrin {

// A product as the pick list names it: its stock code when the list knows it, and always the
// display text it is listed by.
struct ListedProduct {
    std::string stock_code;  // "" when only the display text is known
    std::string display_text;
};

struct ProductPrices {
    std::string DefaultSalePrice;  // "SALES_PRICE" at UnitDecimals places; "" when not found
    std::string DefaultUnitCost;   // "LAST_PURCHASE_PRICE" likewise
    std::string StockCode;         // the code as the company holds it; "" when not found
};

// Connects, finds the product (by its code, trimmed and in upper case, or else by its display
// text) and reads its two prices. show_status runs after connecting and again after
// disconnecting. true when found, false when the company holds no such product (the prices are
// empty then, as after an error); an error when the company could not be opened or asked.
Result<bool> LookUpProductPrices(CompanyAccess company, const ListedProduct& product,
                                 ProductPrices& prices, const std::function<void()>& show_status);

// On the open connection: the code of the product whose code and description make exactly this
// display text. A code may hold " - " itself, so every " - " of the text is tried as the one
// between code and description. An error with the code kRecordNotFound when no product matches.
Result<std::string> StockCodeOfEntry(CompanyConnection& connection, std::string_view display_text);

}  // namespace ovrin
