#include "adjustment_reversal.h"

#include "entry/number_text.h"
#include "object_fields.h"
#include "platform/sdo/ascii_case.h"
#include "platform/sdo/stock_tran.h"
#include "platform/sdo/workspace.h"

namespace ovrin {

namespace {
// Two prices are the same when the company would show them the same.
bool SamePrice(double a, double b, int decimals) {
    return FormatDecimal(a, decimals) == FormatDecimal(b, decimals);
}

// One of the product's two prices, as a line of this program sets it and finds it.
struct PriceOfLine {
    const char* name;
    std::optional<double> (*set)(const PostedAdjustment&);  // none: the line left it alone
    std::optional<double> PostedAdjustment::*before;        // none: not known
};
// Every adjustment in sets the last purchase price to its unit cost.
constexpr PriceOfLine kLastPurchasePrice{
    "last purchase price",
    [](const PostedAdjustment& line) -> std::optional<double> { return line.unit_cost; },
    &PostedAdjustment::prior_unit_cost};
constexpr PriceOfLine kSalesPrice{"sales price",
                                  [](const PostedAdjustment& line) { return line.sale_price; },
                                  &PostedAdjustment::prior_sales_price};

// What the price would be had the line never been posted: the price before it, except where
// that price was set by an earlier line reversed only after this one was posted; that line's
// reversal left the price to this one, so its own price before is taken instead, and so on back.
std::optional<double> PriceBefore(const PriceOfLine& price, const PostedAdjustment& line,
                                  const std::vector<PostedAdjustment>& history, int decimals) {
    std::optional<double> before = line.*price.before;
    const PostedAdjustment* after = &line;
    for (auto it = history.rbegin(); it != history.rend() && before; ++it) {
        const PostedAdjustment& earlier = *it;
        if (earlier.transaction_id >= after->transaction_id || !price.set(earlier)) continue;
        if (!earlier.reversed || earlier.reversed_by < after->transaction_id ||
            !SamePrice(*price.set(earlier), *before, decimals)) {
            break;
        }
        before = earlier.*price.before;
        after = &earlier;
    }
    return before;
}

// One of the two prices: put back, or left with why.
std::optional<double> RestoreOne(const PriceOfLine& price, const PostedAdjustment& line,
                                 const std::vector<PostedAdjustment>& history, double now,
                                 int decimals, PriceChanges& changes) {
    const std::string name = std::string("the ") + price.name;
    if (!price.set(line)) return std::nullopt;
    // The latest of them holds the price, unless it was changed outside this program since.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        const PostedAdjustment& later = *it;
        if (later.transaction_id > line.transaction_id && !later.reversed && price.set(later)) {
            changes.left.push_back(name + " (" + later.reference + " set it since)");
            return std::nullopt;
        }
    }
    if (!SamePrice(*price.set(line), now, decimals)) {
        changes.left.push_back(
            name + " (it was changed after the line: " + FormatDecimal(now, decimals) + ")");
        return std::nullopt;
    }
    std::optional<double> before = PriceBefore(price, line, history, decimals);
    if (!before) {
        changes.left.push_back(name + " (the price before the line is not known)");
        return std::nullopt;
    }
    const double restored = ReadNumber(FormatDecimal(*before, decimals));
    if (!SamePrice(restored, now, decimals)) {
        changes.put_back.push_back(name + " to " + FormatDecimal(restored, decimals));
    }
    return restored;
}

constexpr const char* kOnlyOurs =
    "Only adjustments posted by this program (reference AI and six digits) can be reversed";

// Why the company's row is not the line the user saw, or is reversed already; "" when it is the
// line and can be reversed. The key alone could name another line in a company restored from a
// copy.
std::string NotTheLineShown(const PostedAdjustment& found, const LineToReverse& shown,
                            int qty_decimals, bool& already_reversed) {
    if (!IsAdjustmentReference(found.reference)) return kOnlyOurs;
    if (!sdo::SameIgnoringCase(found.stock_code, shown.stock_code) ||
        FormatDecimal(found.quantity, qty_decimals) !=
            FormatDecimal(ReadNumber(shown.quantity), qty_decimals)) {
        return "The company's line " + found.reference + " is " +
               FormatDecimal(found.quantity, qty_decimals) + " of " + found.stock_code +
               ", not the line shown";
    }
    if (found.reversed) {
        already_reversed = true;
        return found.reference + " is already reversed";
    }
    return "";
}

// The adjustment out that takes the line back, under the line's own reference.
Status WriteReversal(sdo::StockPost& post, const PostedAdjustment& line) {
    Status written = post.Header().Set(sdo::field::kStockCode, line.stock_code);
    sdo::FieldSet& item = post.Items().Add();
    auto set = [&](sdo::FieldName field, const sdo::Value& value) {
        if (written) written = item.Set(field, value);
    };
    set(sdo::field::kStockCode, line.stock_code);
    set(sdo::field::kDate, sdo::Date::Today());
    set(sdo::field::kType, sdo::kAdjustmentOut);
    set(sdo::field::kQuantity, line.quantity);
    set(sdo::field::kReference, line.reference);
    set(sdo::field::kDetails, ReversalDetails(line.reference));
    set(sdo::field::kCostPrice, line.unit_cost);
    set(sdo::field::kReverses, static_cast<double>(line.transaction_id));
    if (line.total_cost) set(sdo::field::kTotalCost, *line.total_cost);
    return written;
}

// The current transaction as an adjustment line.
PostedAdjustment LineOf(sdo::StockTran& tran) {
    PostedAdjustment line;
    line.transaction_id =
        static_cast<std::int64_t>(FieldNumber(tran, sdo::field::kTransactionId).value_or(0));
    line.reference = FieldText(tran, sdo::field::kReference);
    line.stock_code = FieldText(tran, sdo::field::kStockCode);
    line.user = FieldText(tran, sdo::field::kUserName);
    line.posted_at = FieldText(tran, sdo::field::kPostedAt);
    line.quantity = FieldNumber(tran, sdo::field::kQuantity).value_or(0);
    line.unit_cost = FieldNumber(tran, sdo::field::kCostPrice).value_or(0);
    line.sale_price = FieldNumber(tran, sdo::field::kSalesPrice);
    line.prior_sales_price = FieldNumber(tran, sdo::field::kPriorSalesPrice);
    line.prior_unit_cost = FieldNumber(tran, sdo::field::kPriorLastPurchasePrice);
    line.total_cost = FieldNumber(tran, sdo::field::kTotalCost);
    line.reversed_by =
        static_cast<std::int64_t>(FieldNumber(tran, sdo::field::kReversedBy).value_or(0));
    line.reversed = line.reversed_by != 0;
    return line;
}

bool IsAdjustmentIn(sdo::StockTran& tran) {
    return static_cast<int>(FieldNumber(tran, sdo::field::kType).value_or(0)) == sdo::kAdjustmentIn;
}
}  // namespace

bool IsAdjustmentReference(std::string_view reference) {
    if (reference.size() != 8 || reference.substr(0, 2) != "AI") return false;
    for (char c : reference.substr(2)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string ReversalDetails(const std::string& reference) {
    return "Reversal of " + reference;
}

Result<PostedAdjustment> FindPostedAdjustment(sdo::Workspace& workspace,
                                              std::int64_t transaction_id) {
    auto keyed = TransactionsKeyed(workspace, sdo::field::kTransactionId,
                                   static_cast<double>(transaction_id));
    if (!keyed) return keyed.failure();
    sdo::StockTran* tran = keyed->get();
    Result<bool> found = tran->Find();
    if (!found) return found.failure();
    if (!found.value() || !IsAdjustmentIn(*tran)) {
        return Error{"The company holds no such adjustment in"};
    }
    return LineOf(*tran);
}

Result<std::vector<PostedAdjustment>> AdjustmentsOfProduct(sdo::Workspace& workspace,
                                                           const std::string& stock_code) {
    auto keyed = TransactionsKeyed(workspace, sdo::field::kStockCode, stock_code);
    if (!keyed) return keyed.failure();
    sdo::StockTran& tran = **keyed;
    std::vector<PostedAdjustment> lines;
    for (Result<bool> found = tran.Find();; found = tran.FindNext()) {
        if (!found) return found.failure();
        if (!found.value()) return lines;
        if (IsAdjustmentIn(tran) &&
            IsAdjustmentReference(FieldText(tran, sdo::field::kReference))) {
            lines.push_back(LineOf(tran));
        }
    }
}

sdo::PriceWrite PricesToRestore(const PostedAdjustment& line,
                                const std::vector<PostedAdjustment>& history,
                                const sdo::ProductState& now, int unit_decimals,
                                PriceChanges& changes) {
    sdo::PriceWrite write;
    write.last_purchase_price = RestoreOne(kLastPurchasePrice, line, history,
                                           now.last_purchase_price, unit_decimals, changes);
    write.sales_price =
        RestoreOne(kSalesPrice, line, history, now.sales_price, unit_decimals, changes);
    return write;
}

AdjustmentReversal ReverseAdjustment(const PostingContext& context, const LineToReverse& shown) {
    AdjustmentReversal result;
    const int qty_decimals = context.qty_decimals;
    const int unit_decimals = context.unit_decimals;
    if (shown.transaction_id <= 0) {
        result.reason = kOnlyOurs;
        return result;
    }
    sdo::Workspace* workspace = context.workspace;
    if (!workspace || !workspace->LoginStatus()) {
        result.reason = "The company is not open";
        return result;
    }
    Result<PostedAdjustment> found = FindPostedAdjustment(*workspace, shown.transaction_id);
    if (!found) {
        result.reason = found.error();
        return result;
    }
    result.original = found.value();
    result.reason = NotTheLineShown(result.original, shown, qty_decimals, result.already_reversed);
    if (!result.reason.empty()) return result;

    Result<std::unique_ptr<sdo::StockPost>> made =
        workspace->CreateObjectAs<sdo::StockPost>("StockPost");
    if (!made) {
        result.reason = made.error();
        return result;
    }
    std::unique_ptr<sdo::StockPost> post = std::move(made).value();
    const PostedAdjustment& line = result.original;
    // Everything is decided again under the company's write lock: another user may have
    // reversed the line, or moved the stock or the prices, since it was found above.
    std::string refused;
    post->GuardProduct([&](const sdo::ProductState& now) -> Result<sdo::PriceWrite> {
        Result<PostedAdjustment> again = FindPostedAdjustment(*workspace, line.transaction_id);
        if (!again) return Error{refused = again.error()};
        refused = NotTheLineShown(again.value(), shown, qty_decimals, result.already_reversed);
        if (!refused.empty()) return Error{refused};
        double left_in_stock =
            ReadNumber(FormatDecimal(now.qty_in_stock - line.quantity, qty_decimals));
        if (left_in_stock < 0) {
            refused = "Reversing it would take " + line.stock_code + " below zero in stock (" +
                      FormatDecimal(now.qty_in_stock, qty_decimals) + " in stock, " +
                      FormatDecimal(line.quantity, qty_decimals) + " to take out)";
            return Error{refused};
        }
        Result<std::vector<PostedAdjustment>> history =
            AdjustmentsOfProduct(*workspace, line.stock_code);
        if (!history) return Error{refused = history.error()};
        result.prices = {};
        return PricesToRestore(line, history.value(), now, unit_decimals, result.prices);
    });
    Status posted = WriteReversal(*post, line);
    if (posted) posted = post->Update();
    result.posted = posted.ok();
    if (!posted) {
        result.prices = {};
        result.reason = !refused.empty() ? refused : "The company refused it: " + posted.error();
    }
    return result;
}

}  // namespace ovrin
