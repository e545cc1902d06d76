#include "adjustment_in.h"

#include <optional>

#include "entry/number_text.h"
#include "object_fields.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/workspace.h"
#include "support/settings_io.h"
#include "support/text_fields.h"

namespace ovrin {

namespace {

// Rounded as the company will hold it: formatted at that many places and read back.
double Rounded(double value, int places) {
    return ReadNumber(FormatDecimal(value, places));
}

// An adjustment in is numbered AI000001 on from the company's counter, and sets the product's
// last purchase price, and its sales price when one is given; the prices go with the
// transaction, so they change only when it is posted.
void NumberAndPrice(sdo::StockPost& post, double cost, std::optional<double> sale) {
    post.NumberReferences({6, [](std::int64_t number) -> Result<std::string> {
                               return AdjustmentReference(static_cast<int>(number));
                           }});
    post.ReferencesStartWith("AI");
    sdo::PriceWrite prices;
    prices.last_purchase_price = cost;
    prices.sales_price = sale;
    post.WritePrices(prices);
}
}  // namespace

int NextAdjustmentNumber(std::int64_t last) {
    return last >= kLastAdjustmentRef || last < 0 ? 1 : static_cast<int>(last + 1);
}

std::string AdjustmentReference(int number) {
    return "AI" + PadNumber(number, 6);
}

std::string AdjustmentDetails(const std::string& description) {
    return sdo::DetailsOf(description);
}

std::string CompanyUnreachableText(const std::string& reason) {
    return "the company cannot be reached: " + reason;
}

void RememberAdjustmentReference(const PostingContext& context, const std::string& reference) {
    std::string number = std::to_string(std::atoi(reference.c_str() + 2));
    context.settings[SettingItem::LastAdjustmentRef] = number;
    // Only a record of the user's last number: the company's counter decides the next one, so a
    // record lost to a crash or a failed write costs nothing.
    (void)context.store.SaveWithoutWaiting(context.product_key,
                                           CompanySettingsSection(context.data_path),
                                           SettingItemName(SettingItem::LastAdjustmentRef), number);
}

Result<std::unique_ptr<sdo::StockPost>> PrepareAdjustmentIn(
    const PostingContext& context, const std::string& stock_code, double quantity, double unit_cost,
    double sale_price, const AdjustmentOptions& options, bool code_as_stored) {
    double posted_quantity = Rounded(quantity, context.qty_decimals);
    if (TrimBlanks(stock_code).empty()) return Error{"No product was given"};
    if (posted_quantity <= 0) return Error{"The quantity must be above 0"};
    if (unit_cost < 0) return Error{"The unit cost must not be below 0"};
    if (code_as_stored && !options.details)
        return Error{"A posting sent with others needs its details given"};
    sdo::Workspace* workspace = context.workspace;
    if (!workspace) return Error{"The company is not open"};
    Result<std::unique_ptr<sdo::StockPost>> made =
        workspace->CreateObjectAs<sdo::StockPost>("StockPost");
    if (!made) return made.failure();
    std::unique_ptr<sdo::StockPost> post = std::move(made).value();

    const double cost = Rounded(unit_cost, context.unit_decimals);
    const double sale = Rounded(sale_price, context.unit_decimals);
    NumberAndPrice(*post, cost,
                   options.set_sales_price ? std::optional<double>(sale) : std::nullopt);

    // The transaction, in the order the company expects its fields; the reference comes from
    // the numbering above.
    std::optional<sdo::Date> date = options.date.empty()
                                        ? std::optional<sdo::Date>(sdo::Date::Today())
                                        : sdo::Date::Parse(options.date);
    if (!date) return Error{"The date " + options.date + " is not a date"};
    // The first field refused stops the rest, and its reason is told.
    Status written = post->Header().Set(sdo::field::kStockCode, stock_code);
    sdo::FieldSet& item = post->Items().Add();
    auto set = [&](sdo::FieldName field, const sdo::Value& value) {
        if (written) written = item.Set(field, value);
    };
    set(sdo::field::kStockCode, stock_code);
    set(sdo::field::kDate, *date);
    set(sdo::field::kType, sdo::kAdjustmentIn);
    set(sdo::field::kQuantity, posted_quantity);
    if (options.details) set(sdo::field::kDetails, *options.details);
    set(sdo::field::kCostPrice, cost);
    // The code as stored and the description come with the product's locked row.
    if (!code_as_stored) post->TakeFromProduct();
    // The sales price the line sets goes with it, so the line can be told and undone later.
    if (options.set_sales_price) set(sdo::field::kSalesPrice, sale);
    if (options.total_cost)
        set(sdo::field::kTotalCost, Rounded(*options.total_cost, context.unit_decimals));
    if (!options.posting_key.empty()) set(sdo::field::kPostingKey, options.posting_key);
    if (!options.lot.empty()) set(sdo::field::kLot, options.lot);
    if (!options.expiry.empty()) {
        std::optional<sdo::Date> expiry = sdo::Date::Parse(options.expiry);
        if (!expiry && written) written = Error{"The expiry " + options.expiry + " is not a date"};
        if (expiry) set(sdo::field::kExpiry, *expiry);
    }
    if (!written) {
        return Error{"The transaction's fields could not be written: " + written.error(),
                     written.error_code()};
    }
    return post;
}

AdjustmentPosting PostAdjustmentIn(const PostingContext& context, const std::string& stock_code,
                                   double quantity, double unit_cost, double sale_price,
                                   const AdjustmentOptions& options) {
    AdjustmentPosting result;
    Result<std::unique_ptr<sdo::StockPost>> post =
        PrepareAdjustmentIn(context, stock_code, quantity, unit_cost, sale_price, options, false);
    if (!post) {
        result.reason = post.error();
        return result;
    }
    Status posted = post.value()->Update();
    result.posted = posted.ok();
    if (!posted) {
        result.refusal = posted.error();
        result.unreachable = posted.error_code() == sdo::kCompanyUnreachable;
        result.cannot_store = posted.error_code() == sdo::kCompanyCannotStore;
        return result;
    }
    result.reference = post.value()->TakenReference();
    result.transaction_id =
        post.value()->PostedIds().empty() ? 0 : post.value()->PostedIds().front();
    result.in_stock_after = post.value()->QuantityAfter();
    if (options.remember_reference) RememberAdjustmentReference(context, result.reference);
    return result;
}

}  // namespace ovrin
