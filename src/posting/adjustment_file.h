#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace ovrin {

// Which cost a file gives for a line: the total paid for its quantity, or the cost of one unit.
enum class CostColumn { TotalCost, UnitCost };

// One data line of an adjustments file, its fields as written with blanks around them removed.
struct FileLine {
    std::size_t line = 0;  // the line of the file the record starts on, from 1
    std::string stock_code;
    std::string quantity;
    std::string cost;
    std::string sale_price;  // "" leaves the product's sales price as it is
    std::string details;     // "" posts the product's description, as the window does
    std::string lot;         // the box's lot; "" keeps none
    std::string expiry;      // its expiry date, YYYY-MM-DD; "" keeps none
    std::string problem;     // why the line cannot be read at all; "" when it can
    std::size_t begin = 0;   // the record exactly as written: text.substr(begin, end - begin)
    std::size_t end = 0;
    // The fields above, hashed, so a rerun can tell whether a line is still the one it posted.
    std::uint64_t fingerprint = 0;
};

struct AdjustmentFile {
    CostColumn cost_column = CostColumn::TotalCost;
    std::size_t header_begin = 0;  // the header row as written, as for a line
    std::size_t header_end = 0;
    std::optional<std::size_t> reason_column;  // where a rejects file's REASON column stands
    std::vector<FileLine> lines;
};

// The columns a file may have.
inline constexpr const char* kAdjustmentColumns =
    "STOCK_CODE, QUANTITY, TOTAL_COST or UNIT_COST, SALE_PRICE, DETAILS, LOT, EXPIRY";

// Reads CSV text (UTF-8, a BOM allowed, LF or CR LF, quoted fields) whose header row names the
// columns in any order, ASCII case ignored: STOCK_CODE and QUANTITY, one of TOTAL_COST and
// UNIT_COST, and optionally SALE_PRICE, DETAILS, LOT, EXPIRY and REASON (read past: a rejects
// file's). A file that cannot be used at all (no header; a column unknown, nameless, repeated or
// missing; broken quoting) is an error; a line with the wrong number of fields carries its problem
// instead.
Result<AdjustmentFile> ReadAdjustmentFile(std::string_view text);

// The most digits a number of a file may have: a figure of the company holds that many exactly.
inline constexpr std::size_t kMostFileDigits = 15;

// A number as a file must write it: digits, optionally a point followed by digits, a minus
// sign in front of a negative one; at most 15 digits, so the value is held exactly. Returns
// the number's text within the field, the blanks around it left out, or why the field is not
// one ("1,250.00" is not: it is never read as 1).
Result<std::string_view> ReadFileNumber(std::string_view field);

// A price the file gives in column: its number's text, or why not ("no SALE_PRICE",
// "SALE_PRICE -2 is negative", or ReadFileNumber's reason after the column's name).
Result<std::string_view> ReadFilePrice(std::string_view column, std::string_view field);

}  // namespace ovrin
