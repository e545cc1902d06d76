// The main window at 100%, at 200% and on a 192 dpi screen (the same test run three times): the
// designed places in twips scale with the screen, so the window keeps its proportions and no
// caption is cut off.

#include "main_window_fixture.h"
#include "platform/ui/twips.h"
#include "test_support/text_fits.h"

namespace ovrin {
namespace {

using HighDpiTest = ovrin::testing::MainWindowTest;

TEST_F(HighDpiTest, KeepsItsProportionsAndEveryTextFits) {
    LoadWindow();
    // 11175 x 4500 twips as designed, whatever the screen.
    EXPECT_NEAR(ui::PixelsToTwips(window_->width(), window_.get()), 11175, 30);
    EXPECT_NEAR(ui::PixelsToTwips(window_->height(), window_.get()), 4500, 30);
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
