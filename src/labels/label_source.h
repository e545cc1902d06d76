#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "label_content.h"
#include "platform/base/result.h"

namespace ovrin::labels {

// How many labels a received line gets: one, or one for each unit (its quantity rounded up).
enum class LabelCount { PerLine, PerUnit };

struct ReceivedLine {
    std::string stock_code;
    double quantity = 1;
};

// The most labels one run makes: a slip of the hand in a quantity should not print a forest.
inline constexpr std::size_t kMostLabels = 10000;

// The labels of the lines, each product read from the company in folder (its description,
// sales price at the company's unit decimals, barcodes). An unknown product is refused, naming it.
Result<std::vector<Label>> LabelsForLines(const std::filesystem::path& folder,
                                          const std::vector<ReceivedLine>& lines, LabelCount count);

// The lines of a delivery file as the batch poster reads it (STOCK_CODE and QUANTITY are used).
Result<std::vector<ReceivedLine>> ReceivedLinesOf(std::string_view csv);

}  // namespace ovrin::labels
