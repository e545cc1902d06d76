#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "catalogue/product_cache.h"
#include "main_window_fixture.h"
#include "support/company_identity.h"
#include "support/text_file.h"

namespace ovrin {
namespace {

class ProductSearchTest : public ovrin::testing::MainWindowTest {
  protected:
    void SetUp() override {
        std::vector<sdo::ProductRow> rows;
        auto add = [&](const char* code, const char* description, double sales, double cost) {
            sdo::ProductRow row;
            row.stock_code = code;
            row.description = description;
            row.sales_price = sales;
            row.last_purchase_price = cost;
            rows.push_back(row);
        };
        add("ABC100", "Widget, blue", 12.5, 7.25);
        add("ABC200", "Widget, red", 13, 8);
        add("ABD300", "Gadget", 20, 11);
        add("XYZ900", "Spare abc part", 1, 0.5);
        for (int i = 1; i <= 40; ++i)
            add(("MANY" + std::to_string(100 + i)).c_str(), "Bulk", 1, 1);
        ASSERT_TRUE(sdo::AddProducts(first_, rows).ok());
        SaveOptions("3", "N", "N");
    }

    void Type(const char* keys) { QTest::keyClicks(Box("txtProd"), QString::fromUtf8(keys)); }
    int Rows() { return List()->model()->rowCount(); }
    QString Row(int row) { return List()->model()->index(row, 0).data().toString(); }
};

TEST_F(ProductSearchTest, MinimumLengthCountsCharactersNotBytes) {
    sdo::ProductRow pound;
    pound.stock_code = "PND1";
    pound.description =
        "Costs \xC2\xA3"
        "15";
    ASSERT_TRUE(sdo::AddProducts(first_, {pound}).ok());
    SaveOptions("3", "Y", "N");
    LoadWindow();
    Box("txtProd")->setFocus();
    Type(
        "\xC2\xA3"
        "1");  // two characters, three bytes: below the minimum of 3
    EXPECT_FALSE(Picked());
    EXPECT_FALSE(List()->isVisible());
    Type("5");
    EXPECT_EQ(Box("txtProd")->text(), QString::fromUtf8("PND1 - Costs \xC2\xA3"
                                                        "15"));
}

TEST_F(ProductSearchTest, TypingFiltersByCodeAndPicksASingleMatch) {
    LoadWindow();
    EXPECT_EQ(Panel(2), QStringLiteral("There are 44 Products"));
    Box("txtProd")->setFocus();
    Type("ab");
    EXPECT_FALSE(List()->isVisible());                        // below the minimum of 3
    EXPECT_EQ(Box("txtProd")->text(), QStringLiteral("AB"));  // typed letters shown upper case
    Type("c");
    ASSERT_TRUE(List()->isVisible());
    ASSERT_EQ(Rows(), 2);  // the code must start with ABC: XYZ900's description does not count
    EXPECT_EQ(Row(0), QStringLiteral("ABC100 - Widget, blue"));
    EXPECT_FALSE(Picked());
    // Three rows high for two matches is wrong; two rows it is.
    EXPECT_EQ(List()->height(), 2 * List()->sizeHintForRow(0) + 2 * List()->frameWidth());

    Type("2");
    EXPECT_FALSE(List()->isVisible());
    EXPECT_TRUE(Picked());
    EXPECT_EQ(Box("txtProd")->text(), QStringLiteral("ABC200 - Widget, red"));
    EXPECT_EQ(Box("txtSP")->text(), QStringLiteral("13.00"));
    EXPECT_EQ(Child<QLabel>("lblUnit")->text(), QStringLiteral("8.00"));
    EXPECT_TRUE(Box("txtQty")->isEnabled());
    EXPECT_TRUE(Box("txtQty")->hasFocus());

    // A key after a pick empties the box and starts a new search with it.
    Box("txtProd")->setFocus();
    Type("x");
    EXPECT_EQ(Box("txtProd")->text(), QStringLiteral("X"));
    EXPECT_FALSE(Picked());
    EXPECT_EQ(Box("txtSP")->text(), QString());
    EXPECT_FALSE(Box("txtQty")->isEnabled());
}

TEST_F(ProductSearchTest, DescriptionSearchMatchesAnywhere) {
    SaveOptions("3", "Y", "N");
    LoadWindow();
    Box("txtProd")->setFocus();
    Type("abc");
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Row(2), QStringLiteral("XYZ900 - Spare abc part"));
    Box("txtProd")->clear();
    Type("0 - wid");  // across code and description
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Row(1), QStringLiteral("ABC200 - Widget, red"));
}

TEST_F(ProductSearchTest, KeyboardInAndOutOfTheList) {
    LoadWindow();
    Box("txtProd")->setFocus();
    Type("ab");
    Type("c");
    ASSERT_TRUE(List()->isVisible());
    QTest::keyClick(Box("txtProd"), Qt::Key_Down);
    EXPECT_TRUE(List()->hasFocus());
    EXPECT_EQ(List()->currentIndex().row(), 0);  // selected, not picked
    EXPECT_FALSE(Picked());

    QTest::keyClick(List(), Qt::Key_Up);  // on the first row: back to the search
    EXPECT_TRUE(Box("txtProd")->hasFocus());
    EXPECT_EQ(Box("txtProd")->text(), QStringLiteral("ABC"));
    EXPECT_FALSE(List()->currentIndex().isValid());

    QTest::keyClick(Box("txtProd"), Qt::Key_Return);  // no pick yet: into the list
    EXPECT_TRUE(List()->hasFocus());
    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_FALSE(Picked());
    QTest::keyClick(List(), Qt::Key_Left);
    EXPECT_TRUE(Box("txtProd")->hasFocus());

    QTest::keyClick(Box("txtProd"), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Right);  // picks the selected row
    EXPECT_TRUE(Picked());
    EXPECT_TRUE(Box("txtQty")->hasFocus());
    Box("txtProd")->setFocus();
    QTest::keyClick(Box("txtProd"), Qt::Key_Return);  // a valid pick: on to the quantity
    EXPECT_TRUE(Box("txtQty")->hasFocus());
}

// Enter on an open list goes into it without asking the company whether the text is a barcode:
// a company that cannot be asked closes nothing and tells nothing.
TEST_F(ProductSearchTest, AnOpenListAnswersEnterWithoutAskingTheCompany) {
    LoadWindow();
    const std::filesystem::path away = first_.string() + "-away";
    std::filesystem::rename(first_, away);
    Box("txtProd")->setFocus();
    Type("abc");
    ASSERT_TRUE(List()->isVisible());
    const QString status = Panel(2);
    QTest::keyClick(Box("txtProd"), Qt::Key_Return);
    EXPECT_TRUE(List()->isVisible());
    EXPECT_TRUE(List()->hasFocus());
    EXPECT_EQ(List()->currentIndex().row(), 0);
    EXPECT_FALSE(Picked());
    EXPECT_EQ(Panel(2), status);
    EXPECT_TRUE(scripted_.told.empty());
    std::filesystem::rename(away, first_);
}

TEST_F(ProductSearchTest, MouseClickOnARowPicksIt) {
    LoadWindow();
    Box("txtProd")->setFocus();
    Type("abc");
    QRect second = List()->visualRect(List()->model()->index(1, 0));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_TRUE(Picked());
    EXPECT_FALSE(List()->isVisible());
}

TEST_F(ProductSearchTest, LongListStopsAboveTheBottomMargin) {
    LoadWindow();
    Box("txtProd")->setFocus();
    Type("many");
    ASSERT_EQ(Rows(), 40);
    int bottom = Child<QLabel>("lblSize")->y() + Child<QLabel>("lblSize")->height();
    EXPECT_LT(List()->height(), 40 * List()->sizeHintForRow(0));
    EXPECT_LE(bottom, window_->height());
    EXPECT_GE(Child<QLabel>("lblSize")->text().count(QLatin1Char('X')), 2);
}

TEST_F(ProductSearchTest, CacheFileIsWrittenAndUsedAtTheNextStart) {
    SaveOptions("3", "N", "Y");
    LoadWindow();
    // The file is written while the window is already in use; a window waits for it to go.
    NewWindow();
    std::string cache = ProductCacheFile(first_.string(), library_.values.CacheTag);
    ASSERT_TRUE(FileExists(cache));
    EXPECT_EQ(library_.values.Settings[SettingItem::RecordsCached], "44");
    // The user's own: the file and its folder are closed to everyone else.
    struct stat info {};
    ASSERT_EQ(::stat(cache.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(std::filesystem::path(cache).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A product added to the company after the file was written stays unseen at start-up.
    sdo::ProductRow late;
    late.stock_code = "NEW1";
    ASSERT_TRUE(sdo::AddProducts(first_, {late}).ok());
    NewWindow();
    LoadWindow();
    EXPECT_EQ(Panel(2), QStringLiteral("There are 44 Products"));
    EXPECT_EQ(Panel(2), QStringLiteral("There are 44 Products"));
    EXPECT_TRUE(Child<QAction>("mnuRefresh")->isVisible());
    EXPECT_TRUE(Button("cmdRefresh")->isEnabled());
    QTest::mouseClick(Button("cmdRefresh"), Qt::LeftButton);  // reloads from the company
    EXPECT_EQ(Panel(2), QStringLiteral("There are 45 Products"));
    EXPECT_EQ(Panel(2), QStringLiteral("There are 45 Products"));
}

// A cache file that cannot be written is told once the window knows, and the list read from
// the company stays in use.
TEST_F(ProductSearchTest, ACacheFileThatCannotBeWrittenIsTold) {
    SaveOptions("3", "N", "Y");
    library_.values.CacheTag = CacheTag(first_.string());
    // A folder where the file should go: the written file cannot be renamed onto it.
    std::filesystem::create_directories(
        ProductCacheFile(first_.string(), library_.values.CacheTag));
    scripted_.Press(QMessageBox::Ok);
    LoadWindow();
    EXPECT_EQ(Panel(2), QStringLiteral("There are 44 Products"));
    QTRY_COMPARE(scripted_.told.size(), std::size_t{1});
    EXPECT_NE(scripted_.told[0].find("|The product cache file could not be written: "),
              std::string::npos)
        << scripted_.told[0];
}

TEST_F(ProductSearchTest, EmptyCacheFileFallsBackToTheCompany) {
    SaveOptions("3", "N", "Y");
    library_.values.CacheTag = CacheTag(first_.string());
    ASSERT_TRUE(
        WriteTextFile(ProductCacheFile(first_.string(), library_.values.CacheTag), "").ok());
    LoadWindow();
    EXPECT_EQ(Panel(2), QStringLiteral("There are 44 Products"));
    EXPECT_EQ(Panel(2), QStringLiteral("There are 44 Products"));
}

}  // namespace
}  // namespace ovrin
