#include "adjustment_in.h"

#include "entry/number_text.h"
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

std::string FieldText(sdo::SdoObject& object, const char* field) {
    Result<sdo::Value> value = object.Get(field);
    return value ? std::move(value).value().ToText() : std::string();
}
}  // namespace

int NextAdjustmentNumber(const std::string& stored) {
    long long number = static_cast<long long>(ReadNumber(stored)) + 1;
    return (number < 1 || number > kLastAdjustmentRef) ? 1 : static_cast<int>(number);
}

int TakeAdjustmentNumber(Library& library) {
    ProgramValues& values = library.values;
    Result<std::string> taken = library.store.Update(
        values.Startup.ProductKey, CompanySettingsSection(values.Session.SageDataPath),
        SettingItemName(SettingItem::LastAdjustmentRef),
        [](const std::optional<std::string>& stored) {
            return std::to_string(NextAdjustmentNumber(stored.value_or("")));
        });
    if (!taken) return 0;
    values.Settings[SettingItem::LastAdjustmentRef] = taken.value();
    return std::atoi(taken->c_str());
}

std::string AdjustmentReference(int number) {
    return "AI" + PadNumber(number, 6);
}

std::string AdjustmentDetails(const std::string& description) {
    return std::string(TrimBlanks(FirstCharacters(description, kDetailsCharacters)));
}

bool PostAdjustmentIn(Library& library, const std::string& stock_code, double quantity,
                      double unit_cost, double sale_price) {
    ProgramValues& values = library.values;
    double posted_quantity = Rounded(quantity, values.QtyDecimals);
    if (TrimBlanks(stock_code).empty() || posted_quantity <= 0 || unit_cost < 0) return false;
    sdo::Workspace* workspace = values.Session.SdoWorkspace;
    if (!workspace) return false;
    auto record = workspace->CreateObjectAs<sdo::StockRecord>("StockRecord");
    auto post = workspace->CreateObjectAs<sdo::StockPost>("StockPost");
    if (!record || !post) return false;
    if (!record->Set("STOCK_CODE", stock_code) || !record->Find(false)) return false;

    LoadSettings(values, library.store);
    int number = TakeAdjustmentNumber(library);
    if (number == 0) return false;  // no number could be taken, so none is posted twice

    // The transaction, in the order the company expects its fields.
    std::string code = FieldText(*record, "STOCK_CODE");
    bool written = post->Header().Set("STOCK_CODE", code).ok();
    sdo::FieldSet& item = post->Items().Add();
    written =
        written && item.Set("STOCK_CODE", code).ok() && item.Set("DATE", sdo::Date::Today()).ok() &&
        item.Set("TYPE", sdo::kAdjustmentIn).ok() && item.Set("QUANTITY", posted_quantity).ok() &&
        item.Set("REFERENCE", AdjustmentReference(number)).ok() &&
        item.Set("DETAILS", AdjustmentDetails(FieldText(*record, "DESCRIPTION"))).ok() &&
        item.Set("COST_PRICE", Rounded(unit_cost, values.UnitDecimals)).ok();
    bool posted = written && post->Update();

    // The prices follow the entry whether or not the transaction was accepted.
    if (record->Set("STOCK_CODE", stock_code) && record->Find(false) && record->Edit()) {
        (void)record->Set("LAST_PURCHASE_PRICE", Rounded(unit_cost, values.UnitDecimals));
        (void)record->Set("SALES_PRICE", Rounded(sale_price, values.UnitDecimals));
        (void)record->Update();
    }
    return posted;
}

}  // namespace ovrin
