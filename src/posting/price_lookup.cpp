#include "price_lookup.h"

#include "entry/number_text.h"
#include "platform/sdo/ascii_case.h"
#include "platform/sdo/stock_record.h"
#include "support/text_fields.h"

namespace ovrin {

bool LookUpProductPrices(Library& library, const std::string& stock_code, ProductPrices& prices,
                         const std::function<void()>& show_status) {
    prices = {};
    std::string code = sdo::AsciiUpper(std::string(TrimBlanks(stock_code)));
    if (code.empty()) return false;
    if (!library.Connect()) return false;
    if (show_status) show_status();
    bool found = false;
    {
        auto record =
            library.values.Session.SdoWorkspace->CreateObjectAs<sdo::StockRecord>("StockRecord");
        if (record && record->Set("STOCK_CODE", code) && record->Find(false)) {
            found = true;
            int places = library.values.UnitDecimals;
            auto price = [&](const char* field) {
                Result<sdo::Value> value = record->Get(field);
                return FormatDecimal(value ? value->ToNumber().value_or(0) : 0, places);
            };
            prices.DefaultSalePrice = price("SALES_PRICE");
            prices.DefaultUnitCost = price("LAST_PURCHASE_PRICE");
        }
    }
    library.Disconnect();
    if (show_status) show_status();
    return found;
}

}  // namespace ovrin
