#include "price_lookup.h"

#include "catalogue/product_catalogue.h"
#include "entry/number_text.h"
#include "platform/sdo/ascii_case.h"
#include "platform/sdo/stock_record.h"
#include "support/text_fields.h"

namespace ovrin {

namespace {
constexpr std::string_view kSeparator = " - ";

std::string FieldText(sdo::StockRecord& record, const char* field) {
    Result<sdo::Value> value = record.Get(field);
    return value ? std::move(value).value().ToText() : std::string();
}
}  // namespace

Result<std::string> StockCodeOfEntry(CompanyConnection& connection, std::string_view display_text) {
    auto record = connection.workspace().CreateObjectAs<sdo::StockRecord>("StockRecord");
    if (!record) return Error{"The product records could not be opened"};
    for (std::size_t at = display_text.find(kSeparator); at != std::string_view::npos;
         at = display_text.find(kSeparator, at + 1)) {
        std::string code(TrimBlanks(display_text.substr(0, at)));
        if (code.empty() || !record->Set("STOCK_CODE", code) || !record->Find(false)) continue;
        std::string found = FieldText(*record, "STOCK_CODE");
        if (ProductEntry(found, FieldText(*record, "DESCRIPTION")) == display_text) return found;
    }
    return Error{"No product in the company is listed as \"" + std::string(display_text) +
                 "\". Refresh the product list and pick it again."};
}

bool LookUpProductPrices(Library& library, const ListedProduct& product, ProductPrices& prices,
                         const std::function<void()>& show_status) {
    prices = {};
    std::string code = sdo::AsciiUpper(std::string(TrimBlanks(product.stock_code)));
    if (code.empty() && TrimBlanks(product.display_text).empty()) return false;
    bool found = false;
    {
        CompanyConnection connection(library);
        if (!connection) return false;
        if (show_status) show_status();
        if (code.empty()) {
            Result<std::string> resolved = StockCodeOfEntry(connection, product.display_text);
            if (resolved) code = std::move(resolved.value());
        }
        auto record = connection.workspace().CreateObjectAs<sdo::StockRecord>("StockRecord");
        if (!code.empty() && record && record->Set("STOCK_CODE", code) && record->Find(false)) {
            found = true;
            int places = library.values.UnitDecimals;
            auto price = [&](const char* field) {
                Result<sdo::Value> value = record->Get(field);
                return FormatDecimal(value ? value->ToNumber().value_or(0) : 0, places);
            };
            prices.DefaultSalePrice = price("SALES_PRICE");
            prices.DefaultUnitCost = price("LAST_PURCHASE_PRICE");
            prices.StockCode = FieldText(*record, "STOCK_CODE");
        }
    }
    if (show_status) show_status();
    return found;
}

}  // namespace ovrin
