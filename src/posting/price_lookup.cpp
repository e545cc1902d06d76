/*
 * Finds a listed product in the open company and reads its sales price and last purchase price.
 * LookUpProductPrices opens a connection for the call and uses the listed stock code, or
 * StockCodeOfEntry to recover it from the entry text when the code is blank. ReadPrices then
 * formats both prices at the company's unit places. A product the company does not hold gives
 * false; a company that did not answer gives an error.
 */
#include "price_lookup.h"

#include "catalogue/product_catalogue.h"
#include "entry/number_text.h"
#include "object_fields.h"
#include "platform/sdo/ascii_case.h"
#include "platform/sdo/stock_record.h"
#include "support/text_fields.h"

namespace ovrin {

namespace {
constexpr std::string_view kSeparator = " - ";
}  // namespace

Result<std::string> StockCodeOfEntry(CompanyConnection& connection, std::string_view display_text) {
    Result<std::unique_ptr<sdo::StockRecord>> made =
        connection.workspace().CreateObjectAs<sdo::StockRecord>("StockRecord");
    if (!made) return made.failure();
    std::unique_ptr<sdo::StockRecord> record = std::move(made).value();
    // A code may itself contain " - ", so each occurrence is tried in turn as the code's end; e.g.
    // "AB - 1 - Bolt" tries "AB", then "AB - 1", and the first record that rebuilds exactly the
    // display text wins.
    for (std::size_t at = display_text.find(kSeparator); at != std::string_view::npos;
         at = display_text.find(kSeparator, at + 1)) {
        std::string code(TrimBlanks(display_text.substr(0, at)));
        // A split whose code is blank or cannot be set is skipped.
        if (code.empty() || !record->Set(sdo::field::kStockCode, code)) continue;
        Result<bool> found = record->Find(false);
        // A company that did not answer cannot say the product is not there.
        if (!found) return found.failure();
        if (!found.value()) continue;
        std::string stored = FieldText(*record, sdo::field::kStockCode);
        if (ProductEntry(stored, FieldText(*record, sdo::field::kDescription)) == display_text)
            return stored;
    }
    return Error{"No product in the company is listed as \"" + std::string(display_text) +
                     "\". Refresh the product list and pick it again.",
                 sdo::kRecordNotFound};
}

namespace {
// On the open connection: the product's code as the company holds it and its two prices.
Result<bool> ReadPrices(CompanyConnection& connection, std::string code,
                        const ListedProduct& product, int places, ProductPrices& prices) {
    // With no code given it is recovered from the entry; a product not found there gives false,
    // and any other failure is passed on.
    if (code.empty()) {
        Result<std::string> resolved = StockCodeOfEntry(connection, product.display_text);
        if (!resolved) {
            if (resolved.error_code() == sdo::kRecordNotFound) return false;
            return resolved.failure();
        }
        code = std::move(resolved.value());
    }
    Result<std::unique_ptr<sdo::StockRecord>> made =
        connection.workspace().CreateObjectAs<sdo::StockRecord>("StockRecord");
    if (!made) return made.failure();
    std::unique_ptr<sdo::StockRecord> record = std::move(made).value();
    if (Status set = record->Set(sdo::field::kStockCode, code); !set) return set.failure();
    Result<bool> found = record->Find(false);
    // A Find that failed or found nothing is returned as it is, leaving prices untouched.
    if (!found || !found.value()) return found;
    auto price = [&](sdo::FieldName field) {
        Result<sdo::Value> value = record->Get(field);
        // A price that cannot be read or holds no number shows as 0 at the given places.
        return FormatDecimal(value ? value->ToNumber().value_or(0) : 0, places);
    };
    prices.DefaultSalePrice = price(sdo::field::kSalesPrice);
    prices.DefaultUnitCost = price(sdo::field::kLastPurchasePrice);
    prices.StockCode = FieldText(*record, sdo::field::kStockCode);
    return true;
}
}  // namespace

Result<bool> LookUpProductPrices(CompanyAccess company, const ListedProduct& product,
                                 ProductPrices& prices, const std::function<void()>& show_status) {
    // Cleared up front and again on failure, so a caller never sees a partial read.
    prices = {};
    std::string code = sdo::AsciiUpper(std::string(TrimBlanks(product.stock_code)));
    // A blank code with blank text gives false without opening a connection.
    if (code.empty() && TrimBlanks(product.display_text).empty()) return false;
    Result<bool> found = false;
    {
        CompanyConnection connection(company);
        if (!connection) return Error{connection.WhyNotOpen(), connection.Failure().code};
        // Called once the connection is open and again after the block closes it.
        if (show_status) show_status();
        found = ReadPrices(connection, std::move(code), product,
                           company.values.Company.UnitDecimals, prices);
        if (!found) prices = {};
    }
    if (show_status) show_status();
    return found;
}

}  // namespace ovrin
