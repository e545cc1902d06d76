#include "adjustment_in.h"

#include "entry/number_text.h"
#include "object_fields.h"
#include "platform/base/utf8.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/stock_record.h"
#include "support/settings_io.h"
#include "support/text_fields.h"

namespace ovrin {

namespace {
constexpr std::size_t kDetailsCharacters = 60;

// Rounded as the company will hold it: formatted at that many places and read back.
double Rounded(double value, int places) {
    return ReadNumber(FormatDecimal(value, places));
}

bool SetPrices(sdo::StockRecord& record, const std::string& stock_code, double unit_cost,
               double sale_price, bool set_sales_price, int unit_decimals) {
    if (!record.Set("STOCK_CODE", stock_code) || !record.Find(false) || !record.Edit()) {
        return false;
    }
    (void)record.Set("LAST_PURCHASE_PRICE", Rounded(unit_cost, unit_decimals));
    if (set_sales_price) (void)record.Set("SALES_PRICE", Rounded(sale_price, unit_decimals));
    return record.Update();
}
}  // namespace

int NextAdjustmentNumber(const std::string& stored, std::int64_t highest_in_company) {
    std::int64_t last = std::max<std::int64_t>(
        ReadStoredNumber(stored, 0, kLastAdjustmentRef).value_or(0), highest_in_company);
    return last >= kLastAdjustmentRef || last < 0 ? 1 : static_cast<int>(last + 1);
}

std::string AdjustmentReference(int number) {
    return "AI" + PadNumber(number, 6);
}

std::string AdjustmentDetails(const std::string& description) {
    return std::string(TrimBlanks(FirstCharacters(description, kDetailsCharacters)));
}

AdjustmentPosting PostAdjustmentIn(Library& library, const std::string& stock_code, double quantity,
                                   double unit_cost, double sale_price,
                                   const AdjustmentOptions& options) {
    ProgramValues& values = library.values;
    AdjustmentPosting result;
    double posted_quantity = Rounded(quantity, values.QtyDecimals);
    if (TrimBlanks(stock_code).empty() || posted_quantity <= 0 || unit_cost < 0) return result;
    sdo::Workspace* workspace = values.Session.SdoWorkspace;
    if (!workspace) return result;
    auto record = workspace->CreateObjectAs<sdo::StockRecord>("StockRecord");
    auto post = workspace->CreateObjectAs<sdo::StockPost>("StockPost");
    if (!record || !post) return result;
    if (!record->Set("STOCK_CODE", stock_code) || !record->Find(false)) return result;

    // The number: one more than the larger of the stored one and the company's highest,
    // read while the posting holds the company's write lock, and saved before it commits.
    std::string app = values.Startup.ProductKey;
    std::string section = CompanySettingsSection(values.Session.SageDataPath);
    const char* key = SettingItemName(SettingItem::LastAdjustmentRef);
    bool numbering_refused = false;
    post->NumberReferences(
        {"AI", 6, [&](std::int64_t highest) -> Result<std::string> {
             Result<std::string> taken = library.store.Update(
                 app, section, key, [&](const std::optional<std::string>& stored) {
                     return std::to_string(NextAdjustmentNumber(stored.value_or(""), highest));
                 });
             if (!taken) {
                 numbering_refused = true;
                 result.reason = taken.error();
                 return Error{taken.error()};
             }
             values.Settings[SettingItem::LastAdjustmentRef] = taken.value();
             result.reference = AdjustmentReference(std::atoi(taken->c_str()));
             if (options.reference_taken) {
                 Status recorded = options.reference_taken(result.reference);
                 if (!recorded) {
                     numbering_refused = true;
                     result.reason = recorded.error();
                     return Error{recorded.error()};
                 }
             }
             return result.reference;
         }});

    // The transaction, in the order the company expects its fields; the reference comes from
    // the numbering above.
    std::string code = FieldText(*record, "STOCK_CODE");
    bool written = post->Header().Set("STOCK_CODE", code).ok();
    sdo::FieldSet& item = post->Items().Add();
    written =
        written && item.Set("STOCK_CODE", code).ok() && item.Set("DATE", sdo::Date::Today()).ok() &&
        item.Set("TYPE", sdo::kAdjustmentIn).ok() && item.Set("QUANTITY", posted_quantity).ok() &&
        item.Set("DETAILS", options.details ? *options.details
                                            : AdjustmentDetails(FieldText(*record, "DESCRIPTION")))
            .ok() &&
        item.Set("COST_PRICE", Rounded(unit_cost, values.UnitDecimals)).ok();
    // The sales price the line sets goes with it, so the line can be told and undone later.
    if (options.set_sales_price) {
        written = written && item.Set("SALES_PRICE", Rounded(sale_price, values.UnitDecimals)).ok();
    }
    result.posted = written && post->Update();
    if (!result.posted) result.refusal = workspace->LastError().Text;
    // A number that could not be taken or recorded refused the posting before anything changed.
    if (numbering_refused || result.reference.empty()) return result;

    // The prices follow the entry whether or not the transaction was accepted.
    (void)SetPrices(*record, stock_code, unit_cost, sale_price, options.set_sales_price,
                    values.UnitDecimals);
    return result;
}

bool UpdateProductPrices(Library& library, const std::string& stock_code, double unit_cost,
                         double sale_price, bool set_sales_price) {
    sdo::Workspace* workspace = library.values.Session.SdoWorkspace;
    if (!workspace) return false;
    auto record = workspace->CreateObjectAs<sdo::StockRecord>("StockRecord");
    return record && SetPrices(*record, stock_code, unit_cost, sale_price, set_sales_price,
                               library.values.UnitDecimals);
}

}  // namespace ovrin
