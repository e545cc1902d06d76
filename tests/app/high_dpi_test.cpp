// The main window at 100%, at 200% on a 1280 x 800 screen and on a 192 dpi screen (the same
// tests run three times): the designed places in twips scale with the screen, the window opens
// inside the screen's free area, and no control or caption is cut off.

#include <QApplication>
#include <QScreen>

#include "main_window_fixture.h"
#include "platform/sdo/company_products.h"
#include "platform/ui/twips.h"
#include "test_support/text_fits.h"

namespace ovrin {
namespace {

using HighDpiTest = ovrin::testing::MainWindowTest;

TEST_F(HighDpiTest, OpensInsideTheScreenWithEveryControlOnIt) {
    LoadWindow();
    const QRect free = window_->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(window_->frameGeometry()))
        << "window " << window_->frameGeometry().width() << "x" << window_->frameGeometry().height()
        << " on " << free.width() << "x" << free.height();
    // As designed (11175 x 4500 twips) where the screen has room; narrower where it has not.
    const int designed = ui::TwipsToPixels(11175, window_.get());
    const int frame = window_->frameGeometry().width() - window_->width();
    EXPECT_EQ(window_->width(), std::min(designed, free.width() - frame));
    EXPECT_NEAR(ui::PixelsToTwips(window_->height(), window_.get()), 4500, 30);
    // Every control shown lies inside the window, and so on the screen.
    const QRect inside = window_->rect();
    for (QWidget* control : window_->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->objectName().isEmpty()) continue;
        if (control->parentWidget() && control->parentWidget()->inherits("QAbstractScrollArea"))
            continue;  // a scroll area's own viewport and bars
        QRect at(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(at)) << control->objectName().toStdString();
    }
    EXPECT_EQ(ovrin::testing::CutOffTexts(*window_), std::vector<std::string>{});
    // The entry row under the search box, the buttons at the right, as designed.
    QPoint quantity = Box("txtQty")->mapTo(window_.get(), QPoint(0, 0));
    QPoint search = Box("txtProd")->mapTo(window_.get(), QPoint(0, 0));
    EXPECT_EQ(quantity.x(), search.x());
    EXPECT_GT(quantity.y(), search.y() + Box("txtProd")->height() - 1);
    EXPECT_GT(Button("cmdMenu")->mapTo(window_.get(), QPoint(0, 0)).x(),
              search.x() + Box("txtProd")->width() - 1);
}

// With an 11 point desktop font (a common default) the design grows with the font: every text
// fits its box, and the window still opens inside the screen. At its smallest size nothing
// overlaps: the entry row ends before the buttons.
TEST_F(HighDpiTest, TextsFitAnElevenPointFont) {
    sdo::ProductRow widget;
    widget.stock_code = "WIDGET";
    widget.description = "Widget";
    ASSERT_TRUE(sdo::AddProducts(first_, {widget}).ok());
    SaveOptions("3", "N", "N");
    const QFont desktop = QApplication::font();
    QFont larger = desktop;
    larger.setPointSizeF(11);
    QApplication::setFont(larger);
    NewWindow();
    const QRect free = window_->screen()->availableGeometry();
    if (window_->minimumWidth() > free.width()) {
        QApplication::setFont(desktop);
        GTEST_SKIP() << "a screen " << free.width() << " wide has no room for this font";
    }
    LoadWindow();
    EXPECT_GT(ui::FontScale(), 1.1);
    Box("txtProd")->setFocus();
    QTest::keyClicks(Box("txtProd"), QStringLiteral("wid"));  // the one match: picked
    ASSERT_TRUE(Picked());
    Box("txtQty")->setText(QStringLiteral("12.00"));
    Box("txtTotal")->setText(QStringLiteral("123.45"));
    EXPECT_EQ(ovrin::testing::CutOffTexts(*window_), std::vector<std::string>{});
    EXPECT_TRUE(free.contains(window_->frameGeometry()));

    window_->resize(420, 200);  // held at its minimum
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->width(), window_->minimumWidth());
    const QRect sp(Box("txtSP")->mapTo(window_.get(), QPoint(0, 0)), Box("txtSP")->size());
    const QRect buttons(Child("picButtons")->mapTo(window_.get(), QPoint(0, 0)),
                        Child("picButtons")->size());
    EXPECT_LT(sp.right(), buttons.left());
    EXPECT_GT(Box("txtQty")->width(), 0);
    const QRect log(Log()->mapTo(window_.get(), QPoint(0, 0)), Log()->size());
    EXPECT_GT(log.top(), sp.bottom());
    EXPECT_GT(log.height(), 2 * Log()->fontMetrics().height());
    QApplication::setFont(desktop);
}

}  // namespace
}  // namespace ovrin
