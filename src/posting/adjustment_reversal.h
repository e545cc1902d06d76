#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/sdo/stock_post.h"
#include "support/library.h"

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
    std::string reference;
    std::string stock_code;
    std::string user;       // who posted it
    std::string posted_at;  // UTC, as the company keeps it
    double quantity = 0;
    double unit_cost = 0;
    std::optional<double> sale_price;         // the sales price it set; none when it set none
    std::optional<double> prior_sales_price;  // the product's two prices before it, when known
    std::optional<double> prior_unit_cost;
    bool reversed = false;
};

// On the open connection: the latest adjustment in with this reference, with reversed set when
// an adjustment out reversing it was posted after it. Error when there is none.
Result<PostedAdjustment> FindPostedAdjustment(sdo::Workspace& workspace,
                                              const std::string& reference);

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

// Posts, on the open connection, an adjustment out of the adjustment in with this reference:
// its quantity and unit cost, the same reference, DETAILS "Reversal of " + reference; and puts
// back the product's prices as PricesToRestore says, in the same write transaction, so either
// all of it reaches the company or none. Refused, posting nothing, when the reference is not
// one of this program's, the line is not found or already reversed, the stock would go below
// zero, or the company refuses; reason says which.
AdjustmentReversal ReverseAdjustment(Library& library, const std::string& reference);

}  // namespace ovrin
