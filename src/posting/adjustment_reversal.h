#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/sdo/stock_post.h"
#include "posting_context.h"

namespace ovrin {

namespace sdo {
class Workspace;
}

// "AI" and six digits: the references this program gives its adjustments in, and the only
// lines it reverses.
bool IsAdjustmentReference(std::string_view reference);

// The DETAILS of the adjustment out that reverses the line with this reference.
std::string ReversalDetails(const std::string& reference);

// An adjustment in as the company holds it, and whether it has been reversed since.
struct PostedAdjustment {
    std::int64_t transaction_id = 0;  // the company's own key of the row
    std::string reference;
    std::string stock_code;
    std::string user;       // who posted it
    std::string posted_at;  // UTC, as the company keeps it
    double quantity = 0;
    double unit_cost = 0;
    std::optional<double> sale_price;         // the sales price it set; none when it set none
    std::optional<double> prior_sales_price;  // the product's two prices before it, when known
    std::optional<double> prior_unit_cost;
    std::optional<double> total_cost;  // the total it was entered with, when kept
    bool reversed = false;
    std::int64_t reversed_by = 0;  // the key of the row that reversed it
};

// On the open connection: the adjustment in the company keeps under this key, reversed when a
// reversal of it is recorded. Error when the key is no adjustment in.
Result<PostedAdjustment> FindPostedAdjustment(sdo::Workspace& workspace,
                                              std::int64_t transaction_id);

// The product's adjustments in posted by this program, in the order they were posted.
Result<std::vector<PostedAdjustment>> AdjustmentsOfProduct(sdo::Workspace& workspace,
                                                           const std::string& stock_code);

// What a reversal did to the product's two prices, each named ("the sales price"): put_back
// with the price it now holds ("the sales price to 9.00"), left with why.
struct PriceChanges {
    std::vector<std::string> put_back;
    std::vector<std::string> left;
};

// The product's two prices as they would be had the line never been posted, of those the line
// set: a price a later line of the product's history (its adjustments in, as
// AdjustmentsOfProduct gives them) set and still stands is left as it is; otherwise the price
// goes back to the one before the line, passing back over earlier lines reversed since whose
// price stood only through this one. A price is left, too, when the product no longer holds what
// the line set (changed outside this program) or the price before is not known. Prices compare
// at unit_decimals places; a price put back to what the product holds is not named.
sdo::PriceWrite PricesToRestore(const PostedAdjustment& line,
                                const std::vector<PostedAdjustment>& history,
                                const sdo::ProductState& now, int unit_decimals,
                                PriceChanges& changes);

// What became of a reversal.
struct AdjustmentReversal {
    bool posted = false;
    bool already_reversed = false;  // nothing posted: the company shows it reversed
    std::string reason;             // why nothing was posted
    PostedAdjustment original;      // as found, when it was found
    PriceChanges prices;            // when posted
    explicit operator bool() const { return posted; }
};

// The line a user asked to reverse: the company's key of its row, and the product and quantity
// shown for it, which the row must still match.
struct LineToReverse {
    std::int64_t transaction_id = 0;
    std::string stock_code;
    std::string quantity;  // as shown, at QtyDecimals places
};

// Posts, on the open connection, an adjustment out of exactly that row: its quantity and unit
// cost, its reference, DETAILS "Reversal of " + reference; marks the row reversed by it; and
// puts back the product's prices as PricesToRestore says from the product's history read under
// the write lock, all in one write transaction, so either all of it reaches the company or none.
// Refused, posting nothing, when the row is not one of this program's adjustments in, no longer
// matches the product and quantity shown, is already reversed, the stock would go below zero, or
// the company refuses; reason says which.
AdjustmentReversal ReverseAdjustment(const PostingContext& context, const LineToReverse& line);

}  // namespace ovrin
