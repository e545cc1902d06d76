#pragma once

class QWidget;

namespace ovrin::ui {

// Layout numbers are kept in twips (1440 to the inch) and turned into pixels only when they
// reach a widget: 15 twips a pixel at the usual 96 dots per inch, scaled with the logical dots
// per inch of the widget's screen (of the primary screen without a widget).
int TwipsToPixels(double twips, const QWidget* widget = nullptr);
double PixelsToTwips(int pixels, const QWidget* widget = nullptr);

// Sets a widget's geometry from twips, relative to its parent.
void PlaceInTwips(QWidget* widget, double left, double top, double width, double height);
void MoveInTwips(QWidget* widget, double left, double top);

}  // namespace ovrin::ui
