#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrin::labels {

// The label stock the labels are printed on.
enum class LabelStock {
    A4_3x8,  // A4 sheet of 24 labels, 70 x 37 mm
    A4_2x7,  // A4 sheet of 14 labels, 99.1 x 38.1 mm
    Roll62,  // a roll 62 mm wide, one label of 62 x 29 mm a page
};

// The stock named as the programs name it ("a4-3x8", "a4-2x7", "roll-62"); nothing otherwise.
std::optional<LabelStock> StockNamed(std::string_view name);
const char* StockName(LabelStock stock);

// A page of the stock and where one label sits on it, in millimetres from the page's top left.
struct PageSize {
    double width = 0;
    double height = 0;
};
struct LabelPlace {
    int page = 0;  // from 0
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

PageSize PageOf(LabelStock stock);
// Where each of count labels goes, filling each page row by row before the next.
std::vector<LabelPlace> PlaceLabels(LabelStock stock, std::size_t count);

}  // namespace ovrin::labels
