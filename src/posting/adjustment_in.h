#pragma once

#include <cstdint>
#include <string>

#include "support/library.h"

namespace ovrin {

inline constexpr int kLastAdjustmentRef = 999999;

// The next adjustment reference number after the stored one: 1 to 999999, wrapping to 1; an
// empty or unreadable stored value counts as 0.
int NextAdjustmentNumber(const std::string& stored);

// Takes the next reference number for the open company in one step of the settings store, so
// that no two postings, even from two processes, ever get the same number. Leaves it in
// Settings as LastAdjustmentRef. 0 when the store could not be written.
int TakeAdjustmentNumber(Library& library);

// "AI" and the number as six digits.
std::string AdjustmentReference(int number);

// Posts one adjustment in of the product on the open connection and sets the product's last
// purchase price and sales price. true only when the company accepted the stock transaction;
// the prices are updated, and the reference number used up, even when it did not.
bool PostAdjustmentIn(Library& library, const std::string& stock_code, double quantity,
                      double unit_cost, double sale_price);

// The description cut to its first 60 characters, then trimmed of blanks.
std::string AdjustmentDetails(const std::string& description);

}  // namespace ovrin
