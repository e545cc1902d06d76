#pragma once

class QWidget;

namespace ovrin::ui {

// Layout numbers are kept in twips (1440 to the inch) and turned into pixels only when they
// reach a widget: 15 twips a pixel at the usual 96 dots per inch, scaled with the logical dots
// per inch of the widget's screen (of the primary screen without a widget), and by FontScale.
int TwipsToPixels(double twips, const QWidget* widget = nullptr);
double PixelsToTwips(int pixels, const QWidget* widget = nullptr);

// How much the design grows for the desktop's font: 1 while the designed boxes hold a line of it,
// more for a taller font (an 11 point one gives about 1.19), so every box, caption and window
// keeps room for its text; never less than 1.
double FontScale();

// Sets a widget's geometry from twips, relative to its parent.
void PlaceInTwips(QWidget* widget, double left, double top, double width, double height);
void MoveInTwips(QWidget* widget, double left, double top);

// Twips round to pixels control by control: grows the widget to hold whatever its children took,
// so none runs out of it by a pixel.
void HoldChildren(QWidget* widget);

}  // namespace ovrin::ui
