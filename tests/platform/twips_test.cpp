#include "platform/ui/twips.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ovrin {
namespace {

// The tests run at the usual 96 dpi, again on a screen of 192 logical dpi, and again with
// everything scaled by two (QT_SCALE_FACTOR=2).

// A box sized in twips must grow with the text in it: 1440 twips are one inch of the screen's
// logical pixels, the same inch Qt turns a font's points into pixels with (72 points).
TEST(TwipsTest, AnInchOfTwipsIsTheInchFontsAreSizedWith) {
    QWidget widget;
    QFont font = widget.font();
    font.setPointSizeF(72);
    int inch = QFontInfo(font).pixelSize();
    SCOPED_TRACE("logical dpi " + std::to_string(widget.logicalDpiX()) + ", inch " +
                 std::to_string(inch) + " px");
    if (QGuiApplication::primaryScreen()->name() == QStringLiteral("Screen192")) {
        EXPECT_EQ(widget.logicalDpiX(), 192) << "the 192 dpi screen is not what the program sees";
    }
    EXPECT_NEAR(ui::TwipsToPixels(1440, &widget), inch, 1);
    EXPECT_NEAR(ui::TwipsToPixels(1440), inch, 1);  // before a widget exists
    // The designed options dialog, 4590 twips wide, is as many inches wide as designed.
    EXPECT_NEAR(ui::TwipsToPixels(4590, &widget), 4590.0 / 1440.0 * inch, 1);
    EXPECT_NEAR(ui::PixelsToTwips(inch, &widget), 1440, 15);
    EXPECT_NEAR(ui::PixelsToTwips(inch), 1440, 15);
}

TEST(TwipsTest, PlacesAWidgetInTwips) {
    QWidget parent;
    QWidget child(&parent);
    ui::PlaceInTwips(&child, 1440, 720, 2880, 360);
    int inch = ui::TwipsToPixels(1440, &child);
    EXPECT_EQ(child.geometry(), QRect(inch, inch / 2, 2 * inch, inch / 4));
}

}  // namespace
}  // namespace ovrin
