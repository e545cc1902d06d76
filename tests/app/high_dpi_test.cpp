// The main window at 100%, at 200% on a 1280 x 800 screen and on a 192 dpi screen (the same
// tests run three times): the designed places in twips scale with the screen, the window opens
// inside the screen's free area, and no control or caption is cut off.

#include <QScreen>

#include "main_window_fixture.h"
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

}  // namespace
}  // namespace ovrin
