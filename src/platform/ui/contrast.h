#pragma once

#include <QColor>
#include <QPalette>

namespace ovrin::ui {

// The contrast of two colours as WCAG 2 measures it: from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast a text needs against its background to be read easily (WCAG 2, AA).
inline constexpr double kReadableContrast = 4.5;

// A text colour that stands back from the palette's own text, for what no longer counts (a
// reversed line), yet still reads on the palette's base at kReadableContrast: the desktop's
// colour for disabled text would not, in most themes.
QColor MutedText(const QPalette& palette);

}  // namespace ovrin::ui
