#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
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

int TwipsToPixels(double twips, const QWidget* widget) {
    return static_cast<int>(std::lround(twips * DotsPerInch(widget) / 1440.0));
}

double PixelsToTwips(int pixels, const QWidget* widget) {
    return pixels * 1440.0 / DotsPerInch(widget);
}

void PlaceInTwips(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(TwipsToPixels(left, widget), TwipsToPixels(top, widget),
                        TwipsToPixels(width, widget), TwipsToPixels(height, widget));
}

void MoveInTwips(QWidget* widget, double left, double top) {
    widget->move(TwipsToPixels(left, widget), TwipsToPixels(top, widget));
}

}  // namespace ovrin::ui
