/*
 * Turns a label stock into page geometry in millimetres. SheetOf holds each stock's fixed sheet,
 * PageOf exposes its page, and PlaceLabels spreads labels over it row by row, page after page.
 * StockNamed and StockName map stocks to their names and back.
 */
#include "label_layout.h"

namespace ovrin::labels {

namespace {
struct Sheet {
    PageSize page;
    int columns;
    int rows;
    double label_width;
    double label_height;
    double left;  // margins to the first label
    double top;
    double column_pitch;  // from one label's left edge to the next one's
    double row_pitch;
};

Sheet SheetOf(LabelStock stock) {
    switch (stock) {
        case LabelStock::A4_3x8:
            // Three 70 mm columns at a 70 mm pitch fill the 210 mm width exactly; eight 37 mm rows
            // from 0.5 mm reach 296.5 mm.
            return {{210, 297}, 3, 8, 70, 37, 0, 0.5, 70, 37};
        case LabelStock::A4_2x7:
            return {{210, 297}, 2, 7, 99.1, 38.1, 4.65, 15.15, 101.6, 38.1};
        case LabelStock::Roll62:
            break;
    }
    // Roll62, and any value the switch does not list, gets the one-label 62 x 29 mm page.
    return {{62, 29}, 1, 1, 62, 29, 0, 0, 62, 29};
}
}  // namespace

std::optional<LabelStock> StockNamed(std::string_view name) {
    // An exact, case-sensitive match against StockName, so both must list the same stocks.
    for (LabelStock stock : {LabelStock::A4_3x8, LabelStock::A4_2x7, LabelStock::Roll62})
        if (name == StockName(stock)) return stock;
    return std::nullopt;
}

const char* StockName(LabelStock stock) {
    switch (stock) {
        case LabelStock::A4_3x8:
            return "a4-3x8";
        case LabelStock::A4_2x7:
            return "a4-2x7";
        case LabelStock::Roll62:
            break;
    }
    return "roll-62";
}

PageSize PageOf(LabelStock stock) {
    return SheetOf(stock).page;
}

std::vector<LabelPlace> PlaceLabels(LabelStock stock, std::size_t count) {
    const Sheet sheet = SheetOf(stock);
    const auto per_page = static_cast<std::size_t>(sheet.columns * sheet.rows);
    std::vector<LabelPlace> places;
    // A count of 0 gives an empty vector, which PageCount reads as no pages.
    places.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // On A4_3x8, 24 a page, label 25 lands on page 1 at on_page 1: row 0, column 1, x 70 mm, y
        // 0.5 mm.
        auto on_page = static_cast<int>(i % per_page);
        int row = on_page / sheet.columns;
        int column = on_page % sheet.columns;
        places.push_back({static_cast<int>(i / per_page), sheet.left + column * sheet.column_pitch,
                          sheet.top + row * sheet.row_pitch, sheet.label_width,
                          sheet.label_height});
    }
    return places;
}

}  // namespace ovrin::labels
