#include "main_layout.h"

#include <cmath>

namespace ovrin {

namespace {
// The fixed parts of the entry row: the four equal boxes end under the end of the search box.
constexpr double kEntryRowFixed = 2610;

void SetWidth(TwipRect& rect, double width) {
    if (width >= 0) rect.width = width;
}
void SetHeight(TwipRect& rect, double height) {
    if (height >= 0) rect.height = height;
}
}  // namespace

MainLayout MainLayout::Designed() {
    MainLayout layout;
    layout.picButtons = {8520, 120, 2535, 780};
    layout.txtProd = {960, 135, 7455, 315};
    layout.lstProd = {2160, 960, 1455, 2175};
    layout.txtQty = {960, 555, 945, 315};
    layout.updQty = {1906, 555, 255, 315};
    layout.lblTotalCP = {2310, 600, 750, 195};
    layout.txtTotal = {3120, 555, 1215, 315};
    layout.lblUnitCP = {4440, 615, 660, 195};
    layout.lblUnit = {5160, 555, 1215, 315};
    layout.lblUnitSP = {6480, 615, 660, 195};
    layout.txtSP = {7200, 555, 1215, 315};
    layout.lviMain = {120, 960, 1695, 1455};
    layout.ProgressBar = {60, 4200, 2205, 255};
    return layout;
}

void ApplyResizeRule(MainLayout& l, double width, double height, double status_height) {
    l.picButtons.left = width - l.picButtons.width - 120;
    SetWidth(l.txtProd, l.picButtons.left - l.txtProd.left - 120);
    SetWidth(l.lstProd, l.txtProd.width);
    SetWidth(l.txtTotal, (l.txtProd.width - kEntryRowFixed) / 4);
    SetWidth(l.lblUnit, l.txtTotal.width);
    SetWidth(l.txtSP, l.txtTotal.width);
    SetWidth(l.txtQty, l.txtTotal.width - 255);
    l.updQty.left = l.txtQty.left + l.txtQty.width;
    l.lblTotalCP.left = l.updQty.left + 375;
    l.txtTotal.left = l.lblTotalCP.left + 810;
    l.lblUnitCP.left = l.txtTotal.left + l.txtTotal.width + 120;
    l.lblUnit.left = l.lblUnitCP.left + 720;
    l.lblUnitSP.left = l.lblUnit.left + l.lblUnit.width + 120;
    l.txtSP.left = l.lblUnitSP.left + 720;
    SetWidth(l.lviMain, width - 240);
    SetHeight(l.lviMain, height - status_height - l.lviMain.top - 120);
    l.ProgressBar.top = height - status_height + 75;

    // Columns: Qty, Total CP, Unit CP and Unit SP share an eighth each; Product takes the rest.
    double rounded = std::nearbyint(l.lviMain.width);  // halves to the even neighbour
    double column = std::floor(rounded / 8);
    double product = l.lviMain.width - 4 * column - 360;
    if (product >= 0) l.columns = {column, product, column, column, column};
}

}  // namespace ovrin
