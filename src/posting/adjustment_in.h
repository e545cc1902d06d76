#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "support/library.h"

namespace ovrin {

inline constexpr int kLastAdjustmentRef = 999999;

// The next adjustment reference number: one more than the larger of the stored number and the
// highest already in the company, 1 to 999999, wrapping to 1. A stored value that is empty or
// damaged (not a whole number in that range) counts as 0.
int NextAdjustmentNumber(const std::string& stored, std::int64_t highest_in_company = 0);

// "AI" and the number as six digits.
std::string AdjustmentReference(int number);

// What became of one posting.
struct AdjustmentPosting {
    bool posted = false;    // the company accepted the stock transaction
    std::string reference;  // the reference used up ("" when none was taken)
    std::string reason;     // why nothing was posted, when there is more to say than "failed"
    std::string refusal;    // the company's own words when it refused the transaction
    explicit operator bool() const { return posted; }
};

// What a posting may do beyond the window's Load. The defaults are the window's posting.
struct AdjustmentOptions {
    // The transaction's DETAILS as given (at most 60 characters); nullopt: the product's
    // description, cut to 60 characters and trimmed.
    std::optional<std::string> details;
    // false: the product's sales price is left as it is.
    bool set_sales_price = true;
    // Called inside the posting's write transaction once the reference is taken and saved, so
    // the caller can record it before the posting can commit. An error refuses the posting and
    // leaves the prices as they were; the number stays used up.
    std::function<Status(const std::string& reference)> reference_taken;
};

// Posts one adjustment in of the product on the open connection and sets the product's last
// purchase price and sales price. The reference number is taken inside the posting's own
// write transaction and saved in the settings store before the posting commits, so no two
// users or computers hand out the same number and a posting whose number cannot be saved is
// refused. Once the number is taken it is used up, and the prices are updated, even when the
// company refuses the transaction.
AdjustmentPosting PostAdjustmentIn(Library& library, const std::string& stock_code, double quantity,
                                   double unit_cost, double sale_price,
                                   const AdjustmentOptions& options = {});

// The price update that follows a posting: LAST_PURCHASE_PRICE := unit cost and, when
// set_sales_price, SALES_PRICE := sale price, both rounded to UnitDecimals. false when the
// product was not found or could not be changed.
bool UpdateProductPrices(Library& library, const std::string& stock_code, double unit_cost,
                         double sale_price, bool set_sales_price = true);

// The description cut to its first 60 characters, then trimmed of blanks.
std::string AdjustmentDetails(const std::string& description);

}  // namespace ovrin
