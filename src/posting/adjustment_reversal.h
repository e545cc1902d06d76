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

// Which of the product's two prices a reversal puts back: the one the line replaced, where the
// product still holds the one the line set (compared at unit_decimals places) and the replaced
// one is known. left names each price the line set that is left as it is, and why.
sdo::PriceWrite PricesToRestore(const PostedAdjustment& line, const sdo::ProductState& now,
                                int unit_decimals, std::vector<std::string>& left);

// What became of a reversal.
struct AdjustmentReversal {
    bool posted = false;
    bool already_reversed = false;         // nothing posted: the company shows it reversed
    std::string reason;                    // why nothing was posted
    PostedAdjustment original;             // as found, when it was found
    std::vector<std::string> prices_left;  // the prices left as they were, with why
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
// puts back the product's prices as PricesToRestore says, all in one write transaction, so
// either all of it reaches the company or none. Refused, posting nothing, when the row is not
// one of this program's adjustments in, no longer matches the product and quantity shown, is
// already reversed, the stock would go below zero, or the company refuses; reason says which.
AdjustmentReversal ReverseAdjustment(const PostingContext& context, const LineToReverse& line);

}  // namespace ovrin
