#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "label_content.h"
#include "platform/base/result.h"
#include "posting/adjustment_log.h"

namespace ovrin::labels {

// How many labels a received line gets: one (a line is one lot), or one for each unit (its
// quantity rounded up).
enum class LabelCount { PerLine, PerUnit };

struct ReceivedLine {
    std::string stock_code;
    double quantity = 1;
    std::string sale_price = {};  // the price the line sets, as written; "" for the company's
    std::size_t line = 0;         // where the file gives it; 0 when it comes from no file
    std::string lot = {};         // the line's lot; "" for none
    std::string expiry = {};      // its expiry date, YYYY-MM-DD; "" for none
};

// The most labels one run makes: a slip of the hand in a quantity should not print a forest.
inline constexpr std::size_t kMostLabels = 10000;

// The labels of the lines, each product read from the company in folder (its description,
// sales price, barcodes); a line's own sales price, where it gives one, is the one shown. Prices
// are shown at the company's unit decimals, rounded as a posting rounds them. A line with a lot
// or an expiry date is labelled with symbol when its product has a GTIN (see LabelOf). An
// unknown product, or a lot a GS1 symbol cannot carry, is refused, naming its line.
Result<std::vector<Label>> LabelsForLines(const std::filesystem::path& folder,
                                          const std::vector<ReceivedLine>& lines, LabelCount count,
                                          Gs1Symbol symbol = Gs1Symbol::Gs1_128);

// The lines of the window's log that labels are printed for: each posted line with its own sales
// price, lot and expiry; reversed lines have nothing on the shelf.
std::vector<ReceivedLine> LinesOfLog(const std::vector<LoggedAdjustment>& log);

// The lines of a delivery file as the batch poster reads it (STOCK_CODE, QUANTITY, SALE_PRICE,
// LOT and EXPIRY are used); a line the poster would refuse is refused, naming its line.
Result<std::vector<ReceivedLine>> ReceivedLinesOf(std::string_view csv);

}  // namespace ovrin::labels
