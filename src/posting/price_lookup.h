#pragma once

#include <functional>
#include <string>

#include "support/library.h"

namespace ovrin {

struct ProductPrices {
    std::string DefaultSalePrice;  // "SALES_PRICE" at UnitDecimals places; "" when not found
    std::string DefaultUnitCost;   // "LAST_PURCHASE_PRICE" likewise
};

// Connects, finds the product by its code (trimmed, upper case) and reads its two prices.
// show_status runs after connecting and again after disconnecting. true when found.
bool LookUpProductPrices(Library& library, const std::string& stock_code, ProductPrices& prices,
                         const std::function<void()>& show_status);

}  // namespace ovrin
