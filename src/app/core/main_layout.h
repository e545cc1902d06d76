#pragma once

#include <array>

namespace ovrin {

// A control's place in twips, relative to its parent.
struct TwipRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double right() const { return left + width; }
};

// The places of the main window's controls that its resize rule moves or sizes, in twips.
struct MainLayout {
    TwipRect picButtons;
    TwipRect txtProd;
    TwipRect lstProd;
    TwipRect txtQty;
    TwipRect updQty;
    TwipRect lblTotalCP;  // lblLabel element 2
    TwipRect txtTotal;
    TwipRect lblUnitCP;  // lblLabel element 3
    TwipRect lblUnit;
    TwipRect lblUnitSP;  // lblLabel element 4
    TwipRect txtSP;
    TwipRect lviMain;
    TwipRect ProgressBar;
    std::array<double, 5> columns{};  // lviMain's column widths

    // The window as designed, before its first resize.
    static MainLayout Designed();
};

// The smallest client area the window can be given, in twips: the four boxes of the entry row
// keep 600 each beside the buttons (the quantity box 345, its up-down beside it), and the log
// keeps room for its header and two lines above the status bar.
inline constexpr double kMinimumClientWidth = 120 + 2535 + 120 + 960 + 2610 + 4 * 600;
inline constexpr double kMinimumClientHeight = 2400;

// Rearranges the controls for a client area of width x height twips with a status bar of
// status_height twips. A step that would make a width or height negative is skipped, leaving
// that control as it was.
void ApplyResizeRule(MainLayout& layout, double width, double height, double status_height);

}  // namespace ovrin
