#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "posting_context.h"

namespace ovrin {

// One line of the log of adjustments in, as the window lists it and the saved log writes it.
// Figures are texts as shown: the quantity at QtyDecimals places, the prices at UnitDecimals.
struct LoggedAdjustment {
    std::int64_t transaction_id = 0;  // the company's own key of the posted row; 0 when unknown
    std::string posted_at;            // local date and time, "YYYY-MM-DD HH:MM:SS"
    std::string reference;
    std::string stock_code;
    std::string description;
    std::string product;  // the product's display text, "code - description"
    std::string quantity;
    std::string total_cost;
    std::string unit_cost;
    std::string sale_price;
    std::string user;
    std::string company;
    bool reversed = false;
    std::string reversed_at;  // when it was reversed, as posted_at; "" when not known
    std::string reversed_by;  // who reversed it; "" when not known
    std::string lot;          // the lot of the scanned box; "" when not known
    std::string expiry;       // its expiry date, YYYY-MM-DD; "" when not known
};

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string LocalDateTime(std::time_t when);
// The company's UTC stamp ("YYYY-MM-DDTHH:MM:SSZ") in local time as LocalDateTime writes it;
// the stamp unchanged when it is not of that form.
std::string LocalDateTimeOfStamp(const std::string& utc_stamp);

// a × b, each read from its text, rounded to that many places by the exact decimal product (a
// half away from zero), as FormatDecimal writes it.
std::string FormatProductOf(const std::string& a, const std::string& b, int decimals);

// On the open connection: the adjustments in of today that this program posted (reference "AI"
// and six digits) as user, newest first, each marked reversed when the company records a
// reversal of that row. The total cost is the one the line was posted with, or quantity × unit
// cost for a line that kept none; company names every line.
Result<std::vector<LoggedAdjustment>> TodaysAdjustments(const PostingContext& context,
                                                        const std::string& user,
                                                        const std::string& company);

// The log as CSV: UTF-8, comma-separated, fields quoted as RFC 4180 says (when they hold a
// comma, a quote or a line break), CR LF line ends, one header row. A reversed line is
// followed by its reversal as a row of its own (above it, being newer): the same reference,
// "Reversal of " + reference for description, quantity and total cost negated, no sale price,
// so the quantities and totals of the file add up to what the company holds.
std::string AdjustmentLogCsv(const std::vector<LoggedAdjustment>& lines);

// Writes the log's CSV to path whole: readers see the old file or the new one, never a part.
Status SaveAdjustmentLog(const std::string& path, const std::vector<LoggedAdjustment>& lines);

}  // namespace ovrin
