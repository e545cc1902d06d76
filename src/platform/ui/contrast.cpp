/*
 * Measures colour contrast by WCAG 2 relative luminance, and mixes a palette's text toward its
 * base for a muted colour that still reads.
 */
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace ovrin::ui {

namespace {
double Channel(double value) {
    // Turns one sRGB channel in 0 to 1 into linear light, with the linear segment below 0.03928.
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) +
           0.0722 * Channel(rgb.blueF());
}

QColor Mixed(const QColor& from, const QColor& to, double share) {
    const QColor a = from.toRgb(), b = to.toRgb();
    // A share of 0 keeps the first colour and 1 gives the second; each channel is rounded to the
    // nearest whole value.
    auto mix = [share](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * share)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}
}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The 0.05 offset keeps the ratio finite. Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor MutedText(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // As far toward the base as still reads, at most half way.
    for (int step = 10; step > 0; --step) {
        const QColor muted = Mixed(text, base, step / 20.0);
        if (ContrastRatio(muted, base) >= kReadableContrast) return muted;
    }
    return text;
}

}  // namespace ovrin::ui
