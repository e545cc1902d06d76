/*
 * Checks the window's resize rule and its status texts against worked figures. ApplyResizeRule
 * takes a MainLayout from MainLayout::Designed and a client width and height, then moves or sizes
 * each control; every test here passes 375 as its fourth argument. Positions follow the width even
 * when they fall below zero. A size that would go negative keeps its last value, so a later call
 * with a wider window lays everything out again.
 */
#include "app/core/main_layout.h"

#include <gtest/gtest.h>

#include "app/core/status_texts.h"

namespace ovrin {
namespace {

TEST(MainLayoutTest, DesignedSizeKeepsTheEntryRowUnderTheSearchBox) {
    MainLayout layout = MainLayout::Designed();
    // At width 11175 the buttons start at 11175 - 2655 = 8520 and the search box is 11175 - 3735 =
    // 7440 wide. The same offsets give 1345 and 265 at width 4000 in the next test.
    ApplyResizeRule(layout, 11175, 4500, 375);
    EXPECT_DOUBLE_EQ(layout.picButtons.left, 8520);
    EXPECT_DOUBLE_EQ(layout.txtProd.width, 7440);
    EXPECT_DOUBLE_EQ(layout.lstProd.width, 7440);
    EXPECT_DOUBLE_EQ(layout.txtTotal.width, 1207.5);
    EXPECT_DOUBLE_EQ(layout.lblUnit.width, 1207.5);
    EXPECT_DOUBLE_EQ(layout.txtQty.width, 952.5);
    EXPECT_DOUBLE_EQ(layout.updQty.left, 1912.5);
    EXPECT_DOUBLE_EQ(layout.txtSP.right(), layout.txtProd.right());
    EXPECT_DOUBLE_EQ(layout.txtSP.right(), 8400);
    EXPECT_DOUBLE_EQ(layout.lviMain.width, 10935);
    // The list gets what is left of 4500 after 375, 960 and 120, which is 3045.
    EXPECT_DOUBLE_EQ(layout.lviMain.height, 4500 - 375 - 960 - 120);
    EXPECT_DOUBLE_EQ(layout.ProgressBar.top, 4200);
}

TEST(MainLayoutTest, NarrowWindowSkipsOnlyTheStepsThatWouldGoNegative) {
    MainLayout layout = MainLayout::Designed();
    ApplyResizeRule(layout, 11175, 4500, 375);
    // This call follows one at the designed size, so the entry-row widths checked below are the
    // ones that call left.
    ApplyResizeRule(layout, 4000, 4500, 375);
    EXPECT_DOUBLE_EQ(layout.picButtons.left, 1345);
    EXPECT_DOUBLE_EQ(layout.txtProd.width, 265);
    EXPECT_DOUBLE_EQ(layout.lstProd.width, 265);
    // Step 4 is skipped: the entry row keeps the widths it had and is placed from them.
    EXPECT_DOUBLE_EQ(layout.txtTotal.width, 1207.5);
    EXPECT_DOUBLE_EQ(layout.txtQty.width, 952.5);
    EXPECT_DOUBLE_EQ(layout.txtSP.right(), 8400);
    EXPECT_DOUBLE_EQ(layout.lviMain.width, 3760);
}

// At the window's smallest size every step of the rule still applies: the entry row ends under
// the end of the search box, before the buttons, its boxes 600 wide.
TEST(MainLayoutTest, AtTheSmallestSizeNothingOverlaps) {
    MainLayout layout = MainLayout::Designed();
    ApplyResizeRule(layout, kMinimumClientWidth, kMinimumClientHeight, 375);
    EXPECT_DOUBLE_EQ(layout.txtTotal.width, 600);
    EXPECT_DOUBLE_EQ(layout.txtQty.width, 345);
    EXPECT_DOUBLE_EQ(layout.txtSP.right(), layout.txtProd.right());
    EXPECT_DOUBLE_EQ(layout.picButtons.left, layout.txtProd.right() + 120);
    EXPECT_GT(layout.lviMain.height, 600);
    for (double width : {layout.txtProd.width, layout.lviMain.width, layout.columns[1]})
        EXPECT_GT(width, 0);
}

TEST(MainLayoutTest, MinimisedThenRestoredLaysOutAgain) {
    MainLayout designed = MainLayout::Designed();
    ApplyResizeRule(designed, 11175, 4500, 375);
    MainLayout layout = designed;
    // Here -2655 is 0 - 2655, the buttons' offset from the right edge applied to a zero width.
    ApplyResizeRule(layout, 0, 0, 375);
    EXPECT_DOUBLE_EQ(layout.picButtons.left, -2655);  // positions apply even when negative
    EXPECT_DOUBLE_EQ(layout.txtProd.width, 7440);     // sizes that would be negative stay
    EXPECT_DOUBLE_EQ(layout.lviMain.width, 10935);
    EXPECT_DOUBLE_EQ(layout.lviMain.height, designed.lviMain.height);
    // Laying out again at the designed size must give back every value the first call gave, the
    // column widths included.
    ApplyResizeRule(layout, 11175, 4500, 375);
    EXPECT_DOUBLE_EQ(layout.txtProd.width, designed.txtProd.width);
    EXPECT_DOUBLE_EQ(layout.txtSP.left, designed.txtSP.left);
    EXPECT_EQ(layout.columns, designed.columns);
}

TEST(MainLayoutTest, ColumnWidthsShareEighthsOfTheRoundedWidth) {
    struct Case {
        double window_width;  // the list is 240 narrower
        double column;
        double product;
    };
    // For width 8248 the list is 8008 wide, an eighth is 1001, and the product column takes 8008 -
    // 4 × 1001 - 360 = 3644. The half-unit widths keep columns of 1000 and pass the half to the
    // product column.
    for (const Case& c : {Case{8240, 1000, 3640}, Case{8243.5, 1000, 3643.5},
                          Case{8244.5, 1000, 3644.5}, Case{8248, 1001, 3644}}) {
        MainLayout layout = MainLayout::Designed();
        ApplyResizeRule(layout, c.window_width, 4500, 375);
        EXPECT_DOUBLE_EQ(layout.columns[0], c.column) << c.window_width;
        EXPECT_DOUBLE_EQ(layout.columns[1], c.product) << c.window_width;
        EXPECT_DOUBLE_EQ(layout.columns[4], c.column) << c.window_width;
    }
}

TEST(StatusTextsTest, CountCaptionAndConnection) {
    EXPECT_EQ(ProductCountMessage(1), "There is 1 Product");
    EXPECT_EQ(ProductCountMessage(0), "There are 0 Products");
    EXPECT_EQ(ProductCountMessage(1250), "There are 1250 Products");
    EXPECT_EQ(MainCaption("Example Company"),
              "Ovrin Torvadin Adjustments In v1.4.12 - Example Company");
    EXPECT_EQ(MainCaption(""), "Ovrin Torvadin Adjustments In v1.4.12 - ");

    SageSession session;
    session.SageUserName = "manager";
    session.SageDataPath = "/data/Accdata";
    session.SageVersionText = "31.0.378.0";
    session.ConnectionText = "manager";
    // When not connected, panel3 shows ConnectionText unchanged, while the message names the user
    // in capitals.
    ConnectionStatus idle = DescribeConnection(session);
    EXPECT_EQ(idle.message, "MANAGER Connected to Sage OK");
    EXPECT_EQ(idle.panel3, "manager");
    EXPECT_EQ(idle.panel2_tip, "v31.0.378.0 - /data/Accdata");
    session.SageConnected = true;
    // Once connected, panel3 shows the user name in capitals instead of ConnectionText.
    EXPECT_EQ(DescribeConnection(session).panel3, "MANAGER");
    session.SageConnected = false;
    session.ConnectionText = "";
    // When not connected and ConnectionText is empty, the message reports a failure and panel3
    // stays empty.
    ConnectionStatus failed = DescribeConnection(session);
    EXPECT_EQ(failed.message, "MANAGER Failed to Connect to Sage");
    EXPECT_EQ(failed.panel3, "");
}

}  // namespace
}  // namespace ovrin
