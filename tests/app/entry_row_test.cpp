/*
 * Drives the main window's product entry row with keystrokes, paste, arrow keys and the Load
 * button, then checks what a posting writes to the company file and to the window's log.
 * EntryRowWindowTest seeds one product and picks it by typing, so each of its tests starts with
 * the quantity box focused. DashedCodeWindowTest seeds two products whose codes share a prefix,
 * one of them containing " - ", and can reopen the window so its list comes from the cache file.
 * Failures are forced by writing a trigger or an edit straight into the company's setup database.
 * The scripted message box records what the user was told.
 */
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "main_window_fixture.h"
#include "platform/db/sqlite_connection.h"
#include "test_support/company_query.h"

namespace ovrin {
namespace {

class EntryRowWindowTest : public ovrin::testing::MainWindowTest {
  protected:
    // Products and options are written before LoadWindow because the window reads them as it
    // loads. Typing "wid" matches only WIDGET, so the pick moves focus on to the quantity box.
    void SetUp() override {
        sdo::ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.description = "Blue widget";
        widget.sales_price = 9.5;
        widget.last_purchase_price = 4.25;
        ASSERT_TRUE(sdo::AddProducts(first_, {widget}).ok());
        // The last argument is "N" here, so the list comes from the company; ReopenFromTheCache
        // saves "Y" to read the cache file instead.
        SaveOptions("3", "Y", "N");
        LoadWindow();
        Box("txtProd")->setFocus();
        QTest::keyClicks(Box("txtProd"), QStringLiteral("wid"));  // the one product: picked
        ASSERT_TRUE(Picked());
        ASSERT_TRUE(Box("txtQty")->hasFocus());
        // Letting the selection happen first means a test's first keystrokes replace the shown
        // quantity. For example, "a-, 4" leaves "4", not "1.004".
        QCoreApplication::processEvents();  // the box selects its text once focused
    }
    // Reads one number from the seeded company's file, for checking stock, transaction counts and
    // prices after a posting.
    double Query(const char* sql) { return ovrin::testing::QueryNumber(first_, sql); }
};

TEST_F(EntryRowWindowTest, KeysPasteArrowsAndEnterFlow) {
    // The unit label starts at the product's last purchase price, and the sale box starts at its
    // sales price with two decimals.
    EXPECT_EQ(Child<QLabel>("lblUnit")->text(), QStringLiteral("4.25"));
    EXPECT_EQ(Box("txtSP")->text(), QStringLiteral("9.50"));
    QTest::keyClicks(Box("txtQty"), QStringLiteral("a-, 4"));  // only the digit gets in
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("4"));
    QTest::keyClick(Box("txtQty"), Qt::Key_Return);
    EXPECT_TRUE(Box("txtTotal")->hasFocus());
    QCoreApplication::processEvents();
    // The paste is filtered like typing: "12 kg, 3.5" keeps only digits and the point, giving
    // "123.5". The clipboard itself is rewritten to the filtered text.
    QGuiApplication::clipboard()->setText(QStringLiteral("12 kg, 3.5"));
    QTest::keyClick(Box("txtTotal"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Box("txtTotal")->text(), QStringLiteral("123.5"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("123.5"));
    // The unit is total over quantity, 123.5 / 4 = 30.875, shown rounded as 30.88.
    EXPECT_EQ(Child<QLabel>("lblUnit")->text(), QStringLiteral("30.88"));  // follows the typing
    QTest::keyClick(Box("txtTotal"), Qt::Key_Return);
    EXPECT_TRUE(Box("txtSP")->hasFocus());
    EXPECT_EQ(Box("txtTotal")->text(), QStringLiteral("123.50"));  // normalised on leaving
    EXPECT_TRUE(Button("cmdLoad")->isEnabled());
    // Return moves along the row, quantity to total to sale to Load. Load becomes the default
    // button, so one more Return would post.
    QTest::keyClick(Box("txtSP"), Qt::Key_Return);
    EXPECT_TRUE(Button("cmdLoad")->hasFocus());
    EXPECT_TRUE(Button("cmdLoad")->isDefault());

    Box("txtQty")->setFocus();
    Box("txtQty")->setText(QStringLiteral("2.50"));
    // Up adds one whole unit: 2.50 becomes 3.00.
    QTest::keyClick(Box("txtQty"), Qt::Key_Up);
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("3.00"));
    Box("txtQty")->setText(QStringLiteral("1.00"));
    // Down does not take the quantity below 1.00.
    QTest::keyClick(Box("txtQty"), Qt::Key_Down);
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("1.00"));
    // A quantity as small as 0.004 is put back to 1.00 when the box loses focus.
    Box("txtQty")->setText(QStringLiteral("0.004"));
    Box("txtSP")->setFocus();
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("1.00"));
}

TEST_F(EntryRowWindowTest, LoadPostsAndLogsNewestFirst) {
    // Sets the boxes directly rather than by keys, then posts with a real click on Load.
    auto enter = [this](const char* quantity, const char* total, const char* sale) {
        Box("txtQty")->setText(QString::fromUtf8(quantity));
        Box("txtTotal")->setText(QString::fromUtf8(total));
        Box("txtSP")->setText(QString::fromUtf8(sale));
        QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
    };
    // Quantity 4 with total 10 logs a unit of 10 / 4 = 2.50 in column 3.
    enter("4", "10", "3");
    ASSERT_EQ(Log()->topLevelItemCount(), 1);
    QTreeWidgetItem* first = Log()->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("4.00"));  // as shown once the box was left
    EXPECT_EQ(first->text(1), QStringLiteral("WIDGET - Blue widget"));
    EXPECT_EQ(first->text(3), QStringLiteral("2.50"));
    // The row is reset and the focus is back in the search box.
    EXPECT_EQ(Box("txtProd")->text(), QString());
    EXPECT_FALSE(Picked());
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("1.00"));
    EXPECT_FALSE(Button("cmdLoad")->isEnabled());
    EXPECT_TRUE(Box("txtProd")->hasFocus());
    // The status bar tells what the line did before the count comes back.
    EXPECT_EQ(Panel(2), QStringLiteral("AI000001 posted - WIDGET: 4.00 in stock"));

    QTest::keyClicks(Box("txtProd"), QStringLiteral("wid"));
    // The second line, 1 unit at total 7, is logged above the first. Stock goes 4 + 1 = 5, and the
    // sales price takes the last line's 8.
    enter("1", "7", "8");
    ASSERT_EQ(Log()->topLevelItemCount(), 2);
    EXPECT_EQ(Log()->topLevelItem(0)->text(3), QStringLiteral("7.00"));
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 5);
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 2);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 8);
}

TEST_F(EntryRowWindowTest, FailedPostingShowsTheMessageAndLogsNothing) {
    {
        // The connection is scoped so it closes before the window posts through its own
        // connection.
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(first_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        // The trigger aborts every insert into stock_tran, so the posting fails inside the company
        // file.
        ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON stock_tran "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .ok());
    }
    Box("txtTotal")->setText(QStringLiteral("10"));
    Box("txtSP")->setText(QStringLiteral("3"));
    // The message box is queued to be answered with OK before the click that raises it.
    scripted_.Press(QMessageBox::Ok);
    QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
    ASSERT_EQ(scripted_.told.size(), 1u);
    // Each told entry is the title and the text joined by "|".
    EXPECT_EQ(scripted_.told[0], "Adjustment In Error|ERROR - Adjustment In Failed");
    EXPECT_EQ(scripted_.last_icon, QMessageBox::Critical);
    EXPECT_EQ(Log()->topLevelItemCount(), 0);
    // The search box is emptied even though nothing was posted.
    EXPECT_EQ(Box("txtProd")->text(), QString());
    // The prices go with the line: a line the company refused changes none.
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 9.5);
}

// "AB" and "AB - 1" side by side: the dashed product must be posted to itself, whether the list
// came from the company or from the cache file.
class DashedCodeWindowTest : public ovrin::testing::MainWindowTest {
  protected:
    // Both products share the prefix "AB", and the dashed one's picked text contains " - " twice.
    void SetUp() override {
        sdo::ProductRow plain, dashed;
        plain.stock_code = "AB";
        plain.description = "Plain Thing";
        plain.sales_price = 1;
        dashed.stock_code = "AB - 1";
        dashed.description = "Dashed Thing";
        dashed.sales_price = 2;
        ASSERT_TRUE(sdo::AddProducts(first_, {plain, dashed}).ok());
        SaveOptions("3", "Y", "N");
        LoadWindow();
    }
    // Picks the dashed product by typing and posts one unit at 5.
    void PickAndLoad() {
        Box("txtProd")->setFocus();
        QTest::keyClicks(Box("txtProd"), QStringLiteral("dashed"));
        // The picked text is "code - description". Cut at its first " - ", it would read "AB",
        // which is why the tests check which code was posted.
        ASSERT_EQ(Box("txtProd")->text(), QStringLiteral("AB - 1 - Dashed Thing"));
        Box("txtTotal")->setText(QStringLiteral("5"));
        Box("txtSP")->setText(QStringLiteral("6"));
        QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
    }
    // The window again, now reading its list from the cache file the first load wrote.
    void ReopenFromTheCache() {
        // Reopens with the cache option on. Panel 2 then reports the cached count of 2 instead of
        // the company's.
        SaveOptions("3", "Y", "Y");
        NewWindow();
        LoadWindow();
        ASSERT_EQ(Panel(2), QStringLiteral("There are 2 Products"));
    }
    // Reads a column as text, so prices compare as SQLite prints them, for example "1.0".
    std::string Column(const std::string& sql) { return ovrin::testing::QueryText(first_, sql); }
};

// Posts once from the company list and once from the cache file. Both transactions must name "AB -
// 1", while AB keeps its price of 1.
TEST_F(DashedCodeWindowTest, PostsToTheProductPickedFromTheCompanyOrTheCache) {
    PickAndLoad();
    ASSERT_EQ(Log()->topLevelItemCount(), 1);
    ReopenFromTheCache();
    PickAndLoad();
    // The count is 1 again because the reopened window starts with an empty log.
    ASSERT_EQ(Log()->topLevelItemCount(), 1);  // a new window's own log
    EXPECT_EQ(Column("SELECT group_concat(stock_code, '|') FROM stock_tran"), "AB - 1|AB - 1");
    EXPECT_EQ(Column("SELECT sales_price FROM stock WHERE stock_code = 'AB'"), "1.0");
    EXPECT_EQ(Column("SELECT sales_price FROM stock WHERE stock_code = 'AB - 1'"), "6.0");
}

// The cache still holds "AB - 1 - Dashed Thing" after the company's description changes to
// "Renamed". Picking that stale text must be refused with a message that quotes it.
TEST_F(DashedCodeWindowTest, ACachedTextTheCompanyNoLongerHoldsPostsNothing) {
    ReopenFromTheCache();
    {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(first_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(
            db->Exec("UPDATE stock SET description = 'Renamed' WHERE stock_code = 'AB - 1'").ok());
    }
    scripted_.Press(QMessageBox::Ok);
    PickAndLoad();
    ASSERT_EQ(scripted_.told.size(), 1u);
    const std::string& text = scripted_.told[0];
    // rfind with position 0 is a starts-with test. The message opens with the error title and
    // text, followed by a blank line.
    EXPECT_EQ(text.rfind("Adjustment In Error|ERROR - Adjustment In Failed\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("\"AB - 1 - Dashed Thing\""), std::string::npos) << text;
    EXPECT_EQ(Log()->topLevelItemCount(), 0);
    EXPECT_EQ(Column("SELECT count(*) FROM stock_tran"), "0");
    EXPECT_EQ(Column("SELECT sales_price FROM stock WHERE stock_code = 'AB'"), "1.0");
}

// The product load writes the count it cached and nothing else: options missing from the store
// (read as a failure) must not wipe the reference counter.
TEST_F(DashedCodeWindowTest, ProductLoadLeavesTheReferenceCounterAlone) {
    // LastAdjustmentRef is set to 41 and CacheSelectionField is deleted before Refresh. The
    // product load must rewrite only RecordsCached, to 2, and must leave the counter and the
    // search setting as they were.
    ReopenFromTheCache();  // which offers Refresh
    std::string section = CompanySettingsSection(first_.string());
    ASSERT_TRUE(library_.store.Save("Ovrin AI", section, "LastAdjustmentRef", "41").ok());
    ASSERT_TRUE(library_.store.Delete("Ovrin AI", section, "CacheSelectionField").ok());
    QTest::mouseClick(Button("cmdRefresh"), Qt::LeftButton);
    EXPECT_EQ(library_.store.Get("Ovrin AI", section, "LastAdjustmentRef").value(), "41");
    EXPECT_EQ(library_.store.Get("Ovrin AI", section, "RecordsCached").value(), "2");
    EXPECT_EQ(library_.values.Settings[SettingItem::SearchDescriptions], "Y");
}

}  // namespace
}  // namespace ovrin
