/*
 * Reads one product's current quantity by setting STOCK_CODE on a fresh StockRecord and finding
 * it.
 */
#include "stock_level.h"

#include "platform/sdo/stock_record.h"

namespace ovrin {

std::optional<double> QuantityInStock(CompanyConnection& connection, const std::string& code) {
    if (!connection || code.empty()) return std::nullopt;
    auto record = connection.workspace().CreateObjectAs<sdo::StockRecord>("StockRecord");
    // Any failure, including a code the company does not hold, gives nothing rather than an error.
    if (!record || !record->Set("STOCK_CODE", code) || !record->Find(false)) return std::nullopt;
    Result<sdo::Value> quantity = record->Get("QTY_IN_STOCK");
    if (!quantity) return std::nullopt;
    return quantity->ToNumber();
}

}  // namespace ovrin
