#include "twips.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace ovrin::ui {

namespace {
// The logical dots per inch, the same measure Qt turns point sizes of fonts into pixels with, so
// that a box sized in twips and the text in it grow together.
double DotsPerInch(const QWidget* widget) {
    if (widget) return widget->logicalDpiX();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchX();
    return 96.0;
}
}  // namespace

double FontScale() {
    // The design's text boxes, 315 twips high (21 pixels at 96 dpi), hold a line 14 pixels high
    // with their frame and margins (7 pixels).
    constexpr double kDesignedBox = 21, kAroundText = 7;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const double line = QFontMetricsF(QGuiApplication::font()).height() * 96.0 / dpi;
    return std::max(1.0, (line + kAroundText) / kDesignedBox);
}

int TwipsToPixels(double twips, const QWidget* widget) {
    return static_cast<int>(std::lround(twips * DotsPerInch(widget) * FontScale() / 1440.0));
}

double PixelsToTwips(int pixels, const QWidget* widget) {
    return pixels * 1440.0 / (DotsPerInch(widget) * FontScale());
}

void PlaceInTwips(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(TwipsToPixels(left, widget), TwipsToPixels(top, widget),
                        TwipsToPixels(width, widget), TwipsToPixels(height, widget));
}

void HoldChildren(QWidget* widget) {
    const QRect taken = widget->childrenRect();
    widget->resize(std::max(widget->width(), taken.right() + 1),
                   std::max(widget->height(), taken.bottom() + 1));
}

void MoveInTwips(QWidget* widget, double left, double top) {
    widget->move(TwipsToPixels(left, widget), TwipsToPixels(top, widget));
}

}  // namespace ovrin::ui
