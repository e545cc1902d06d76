// Receiving at speed through the real window: keys sent one by one to whichever control has the
// focus, as a keyboard or a barcode scanner delivers them, with a clock the test moves.

#include <QAction>
#include <QDate>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>

#include "app/scan_keys.h"
#include "delivery/delivery_count.h"
#include "main_window_fixture.h"
#include "platform/base/app_paths.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/product_barcodes.h"
#include "platform/sdo/setup_data.h"
#include "test_support/company_query.h"

namespace ovrin {
namespace {

class ScannerEntryTest : public ovrin::testing::MainWindowTest {
  protected:
    void AddProduct(const char* code, const char* description, double sales, double cost) {
        sdo::ProductRow row;
        row.stock_code = code;
        row.description = description;
        row.sales_price = sales;
        row.last_purchase_price = cost;
        rows_.push_back(row);
    }

    // The options as the dialog saves them; burst "" leaves the threshold at its default.
    void Start(const char* pick_on_exact_code, const char* burst = "",
               const char* descriptions = "N") {
        ASSERT_TRUE(sdo::AddProducts(first_, rows_).ok());
        library_.values.Settings[SettingItem::PickOnExactCode] = pick_on_exact_code;
        library_.values.Settings[SettingItem::ScanBurstMs] = burst;
        SaveOptions("3", descriptions, "N");
        LoadWindow();
        auto* keys = window_->findChild<ScanKeys*>(QStringLiteral("ScanKeys"));
        ASSERT_NE(keys, nullptr);
        keys->clock = [this] { return now_; };
        Box("txtProd")->setFocus();
    }

    // Keys as a scanner sends them: one after another with no time between them. "\n" is
    // Enter. Each goes to the control that has the focus when it arrives.
    void Scan(const QString& keys) {
        for (QChar c : keys) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (c.unicode() == 0x1D) {
                // FNC1 as a scanner types it: Ctrl+], whose text is the group separator.
                QKeyEvent gs(QEvent::KeyPress, Qt::Key_BracketRight, Qt::ControlModifier,
                             QString(c));
                QApplication::sendEvent(focused, &gs);
            } else if (c == QLatin1Char('\n')) {
                QTest::keyClick(focused, Qt::Key_Return);
            } else {
                QTest::keyClick(focused, c.toLatin1());
            }
        }
    }
    // The hand pauses (the window repaints, the box it moved to selects its text), then types.
    void Type(const QString& keys, std::uint64_t pause_ms = 1000) {
        now_ += pause_ms;
        QCoreApplication::processEvents();
        Scan(keys);
    }
    std::string Focused() const {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName().toStdString() : std::string();
    }
    std::string Text(const char* box) const { return Box(box)->text().toStdString(); }
    // The company's adjustments in, oldest first, as "code=quantity@cost".
    std::string Posted() {
        return ovrin::testing::QueryText(
            first_,
            "SELECT coalesce(group_concat(line, ','), '') FROM (SELECT printf('%s=%g@%g', "
            "stock_code, quantity, cost_price) AS line FROM stock_tran WHERE type = 1 "
            "ORDER BY id)");
    }
    std::vector<std::string> LogRow(int row) {
        std::vector<std::string> texts;
        QTreeWidgetItem* item = Log()->topLevelItem(row);
        for (int column = 0; item && column < 5; ++column)
            texts.push_back(item->text(column).toStdString());
        return texts;
    }

    std::vector<sdo::ProductRow> rows_;
    std::uint64_t now_ = 100000;
};

// Ten products scanned at full speed, each a code and Enter, the pick coming three characters
// into the code; then the quantity, total and sale price typed by hand. Not one digit of a
// code may land in a quantity.
TEST_F(ScannerEntryTest, ScannerSpeedCodesNeverReachTheQuantity) {
    struct Line {
        const char* scanned;
        const char* code;
        const char* quantity;
        const char* posted;  // code=quantity@unit cost, the unit cost being 10 / quantity
    };
    const Line lines[] = {
        {"pap1001\n", "PAP1001", "3", "PAP1001=3@3.33"},
        {"PEN2002\n", "PEN2002", "12", "PEN2002=12@0.83"},
        {"ink3.03\n", "INK3.03", "1", "INK3.03=1@10"},
        {"box4004\n", "BOX4004", "7", "BOX4004=7@1.43"},
        {"TAP5005\n", "TAP5005", "2.5", "TAP5005=2.5@4"},
        {"glu60\n", "GLU60", "4", "GLU60=4@2.5"},
        {"clp7007\n", "CLP7007", "15", "CLP7007=15@0.67"},
        {"fil8008\n", "FIL8008", "6", "FIL8008=6@1.67"},
        {"lbl9\n", "LBL9", "8", "LBL9=8@1.25"},
        {"stp1010\n", "STP1010", "9", "STP1010=9@1.11"},
    };
    for (const Line& line : lines)
        AddProduct(line.code, "Stock item", 2, 1);
    Start("N");
    std::string expected;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.code);
        Scan(QString::fromLatin1(line.scanned));
        ASSERT_TRUE(Picked());
        EXPECT_EQ(Text("txtProd"), std::string(line.code) + " - Stock item");
        EXPECT_EQ(Text("txtQty"), "1.00");
        EXPECT_EQ(Focused(), "txtQty");  // the scan's Enter moved nothing on
        Type(QString::fromLatin1(line.quantity) + QLatin1Char('\n'));
        Type(QStringLiteral("10\n"));
        Type(QStringLiteral("\n"));  // the sale price stays: on to Load
        ASSERT_EQ(Focused(), "cmdLoad");
        Type(QStringLiteral("\n"));
        expected += (expected.empty() ? "" : ",") + std::string(line.posted);
    }
    EXPECT_EQ(Posted(), expected);
    EXPECT_EQ(Log()->topLevelItemCount(), 10);
}

// The digit after a pick reaches the quantity only when it comes after the pause in which the
// user could have seen the pick; a threshold of 0 keeps the typing as it always was.
TEST_F(ScannerEntryTest, APauseAfterThePickLetsTheNextDigitReachTheQuantity) {
    AddProduct("PAP5001", "Paper", 2, 1);
    Start("N");
    struct Case {
        const char* burst;
        const char* descriptions;
        std::uint64_t pause_ms;
        const char* quantity;
    };
    const Case cases[] = {
        {"", "N", 0, "1.00"},    // the default threshold, 150 ms
        {"", "N", 150, "1.00"},  // still the same burst
        {"", "N", 151, "5"},     // seen: the digit is a quantity
        {"", "N", 400, "5"},     //
        {"0", "N", 0, "5"},      // bursts off: as before
        {"500", "N", 400, "1.00"},
        {"", "Y", 0, "1.00"},  // a description search continues the same way
        {"", "Y", 400, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("burst \"") + c.burst + "\", pause " + std::to_string(c.pause_ms) +
                     ", descriptions " + c.descriptions);
        library_.values.Settings[SettingItem::ScanBurstMs] = c.burst;
        library_.values.Settings[SettingItem::SearchDescriptions] = c.descriptions;
        Box("txtProd")->setFocus();
        Box("txtProd")->clear();
        Type(QStringLiteral("pap"));
        ASSERT_TRUE(Picked());
        Type(QStringLiteral("5"), c.pause_ms);
        EXPECT_EQ(Text("txtQty"), c.quantity);
        EXPECT_EQ(Text("txtProd"), "PAP5001 - Paper");
        EXPECT_EQ(Focused(), "txtQty");
    }
}

// A key the platform delivers carries the time it was pressed; the window goes by that, not by
// when it gets round to the key.
TEST_F(ScannerEntryTest, KeysAreTimedByTheirOwnTimestamps) {
    AddProduct("PAP5001", "Paper", 2, 1);
    Start("N");
    // A window reading the clock would see a long pause before every key.
    auto* keys = window_->findChild<ScanKeys*>(QStringLiteral("ScanKeys"));
    keys->clock = [this] { return now_ += 10000; };
    auto press = [](char c, ulong ms) {
        QKeyEvent down(QEvent::KeyPress, QTest::asciiToKey(c), Qt::NoModifier,
                       QString(QLatin1Char(c)));
        down.setTimestamp(ms);
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, QTest::asciiToKey(c), Qt::NoModifier,
                     QString(QLatin1Char(c)));
        up.setTimestamp(ms);
        QApplication::sendEvent(QApplication::focusWidget(), &up);
    };
    press('p', 5000);
    press('a', 5010);
    press('p', 5020);
    ASSERT_TRUE(Picked());
    // A scanner holds Shift for capitals: a modifier alone neither breaks nor ends the burst.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    shift.setTimestamp(5025);
    QApplication::sendEvent(QApplication::focusWidget(), &shift);
    press('5', 5030);
    EXPECT_EQ(Text("txtQty"), "1.00");
    QCoreApplication::processEvents();
    press('5', 6000);
    EXPECT_EQ(Text("txtQty"), "5");
}

// Scanner-first entry: the typing never picks by itself; Enter picks the product whose code is
// the typed text, even among several matches. Without one, a person's Enter goes into the list
// of matches; a scan's Enter, or one with nothing to choose from, is told.
TEST_F(ScannerEntryTest, EnterPicksTheExactCodeAmongSeveralMatches) {
    AddProduct("ABC1", "One", 2, 1);
    AddProduct("ABC10", "Ten", 2, 1);
    AddProduct("ABC100", "Hundred", 2, 1);
    Start("Y");
    struct Case {
        const char* typed;
        std::uint64_t enter_after_ms;  // 0: a scanner's Enter
        int rows_before_enter;         // 0: no list
        const char* picked;            // "": nothing picked
        const char* focused;           // where Enter leaves the focus without a pick
    };
    const Case cases[] = {
        {"abc10", 0, 2, "ABC10 - Ten", ""},
        {" ABC1 ", 0, 3, "ABC1 - One", ""},
        {"ABC100", 180, 1, "ABC100 - Hundred", ""},  // one match waits for Enter
        {"abc", 180, 3, "", "lstProd"},
        {"abc", 0, 3, "", "txtProd"},  // a scanned code that is no product's
        {"ab1", 180, 0, "", "txtProd"},
        {"ab1", 0, 0, "", "txtProd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + ", Enter after " + std::to_string(c.enter_after_ms));
        Box("txtProd")->setFocus();
        Box("txtProd")->clear();
        Type(QString::fromLatin1(c.typed));
        EXPECT_FALSE(Picked());
        EXPECT_EQ(List()->isVisible(), c.rows_before_enter > 0);
        if (c.rows_before_enter > 0) {
            EXPECT_EQ(List()->model()->rowCount(), c.rows_before_enter);
        }
        now_ += c.enter_after_ms;
        Scan(QStringLiteral("\n"));
        if (*c.picked) {
            EXPECT_TRUE(Picked());
            EXPECT_EQ(Text("txtProd"), c.picked);
            EXPECT_EQ(Text("txtQty"), "1.00");
            EXPECT_EQ(Focused(), "txtQty");
            EXPECT_FALSE(List()->isVisible());
        } else {
            EXPECT_FALSE(Picked());
            EXPECT_EQ(Focused(), c.focused);
        }
    }
}

// An Enter that finds no product is never silent: the bell, the status bar names the code, and
// the code is selected so the next scan replaces it instead of joining it. The next scan posts.
TEST_F(ScannerEntryTest, AnUnknownScanIsToldAndTheNextScanReplacesIt) {
    AddProduct("ABC10", "Ten", 2, 1.15);
    AddProduct("MRK000011", "Marker", 3, 2);
    struct Case {
        const char* pick_on_exact_code;
        const char* next_scan;  // what picks and posts one unit after the unknown code
        const char* posted;
    };
    const Case cases[] = {
        {"Y", "MRK000011\n\n\n", "MRK000011=1@2"},
        {"N", "MRK000011\n\n60\n\n\n", "MRK000011=1@60"},  // the pick comes as it is typed
    };
    bool started = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("pick on exact code ") + c.pick_on_exact_code);
        if (!started) {
            Start(c.pick_on_exact_code);
            started = true;
        }
        library_.values.Settings[SettingItem::PickOnExactCode] = c.pick_on_exact_code;
        ASSERT_EQ(Focused(), "txtProd");
        const std::string before = Posted();
        Type(QStringLiteral("ZZZ999999\n"));
        EXPECT_FALSE(Picked());
        EXPECT_EQ(Focused(), "txtProd");
        EXPECT_EQ(Panel(2), QStringLiteral("No Product has the code ZZZ999999"));
        EXPECT_EQ(Box("txtProd")->selectedText(), QStringLiteral("ZZZ999999"));
        EXPECT_EQ(Posted(), before);
        Type(QString::fromLatin1(c.next_scan));
        EXPECT_EQ(Posted(), before + (before.empty() ? "" : ",") + c.posted);
        EXPECT_EQ(Focused(), "txtProd");
    }
}

// Typing a whole code at a person's pace picks at its last key; the Enter pressed right after,
// to confirm the code, stays in the untouched quantity, so the figures typed next land where
// they are meant. The same at a scanner's speed; later, or with the guard off, Enter moves on.
TEST_F(ScannerEntryTest, AReflexEnterAfterThePickStaysInTheQuantity) {
    AddProduct("PAP5001", "Paper", 2, 1);
    AddProduct("PAP5002", "Card", 2, 1);
    Start("N");
    struct Case {
        const char* guard;       // "": the default, 400 ms
        std::uint64_t key_ms;    // between the keys of the code
        std::uint64_t enter_ms;  // from the pick to the Enter
        const char* focused;     // after that Enter
    };
    const Case cases[] = {
        {"", 180, 180, "txtQty"},   {"", 0, 0, "txtQty"},        {"", 180, 400, "txtQty"},
        {"", 180, 401, "txtTotal"}, {"0", 180, 180, "txtTotal"}, {"1000", 180, 900, "txtQty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("guard \"") + c.guard + "\", keys every " +
                     std::to_string(c.key_ms) + " ms, Enter after " + std::to_string(c.enter_ms));
        library_.values.Settings[SettingItem::ReflexEnterMs] = c.guard;
        Box("txtProd")->setFocus();
        Box("txtProd")->clear();
        for (QChar key : QStringLiteral("pap5001"))
            Type(QString(key), c.key_ms);
        ASSERT_TRUE(Picked());
        ASSERT_EQ(Focused(), "txtQty");
        Type(QStringLiteral("\n"), c.enter_ms);
        EXPECT_EQ(Focused(), c.focused);
        EXPECT_EQ(Text("txtQty"), "1.00");
    }
    // The whole line at a person's pace: the quantity typed is the quantity posted.
    library_.values.Settings[SettingItem::ReflexEnterMs] = "";
    Box("txtProd")->setFocus();
    Box("txtProd")->clear();
    for (QChar key : QStringLiteral("pap5001\n12\n60\n\n\n"))
        Type(QString(key), 180);
    EXPECT_EQ(Posted(), "PAP5001=12@5");
    EXPECT_EQ(LogRow(0),
              (std::vector<std::string>{"12.00", "PAP5001 - Paper", "60.00", "5.00", "2.00"}));
}

// Scanner-first entry: a blank Total CP is the quantity at the default unit cost, so a scan and
// two Enters post one unit at the last cost; the log shows the total it stood for, rounded
// from the exact product.
TEST_F(ScannerEntryTest, ABlankTotalPostsTheQuantityAtTheLastCost) {
    AddProduct("ABC10", "Ten", 2, 1.15);
    Start("Y");
    Scan(QStringLiteral("abc10\n\n\n"));
    EXPECT_EQ(Posted(), "ABC10=1@1.15");
    EXPECT_EQ(LogRow(0), (std::vector<std::string>{"1.00", "ABC10 - Ten", "1.15", "1.15", "2.00"}));
    EXPECT_EQ(Focused(), "txtProd");

    Type(QStringLiteral("abc10\n"));
    Type(QStringLiteral("2.5\n"));
    EXPECT_EQ(Box("txtTotal")->placeholderText(), QStringLiteral("2.88"));  // 2.875 exactly
    Scan(QStringLiteral("\n"));
    EXPECT_EQ(Posted(), "ABC10=1@1.15,ABC10=2.5@1.15");
    EXPECT_EQ(LogRow(0), (std::vector<std::string>{"2.50", "ABC10 - Ten", "2.88", "1.15", "2.00"}));

    // A typed total still decides the unit cost, and Enter goes on to the sale price.
    Type(QStringLiteral("abc10\n"));
    Type(QStringLiteral("\n10\n"));
    EXPECT_EQ(Focused(), "txtSP");
    EXPECT_EQ(Child<QLabel>("lblUnit")->text(), QStringLiteral("10.00"));
    // Without a sale price the blank total waits for one.
    Box("txtTotal")->setFocus();
    Box("txtTotal")->clear();
    Box("txtSP")->clear();
    Type(QStringLiteral("\n"));
    EXPECT_EQ(Focused(), "txtSP");
    EXPECT_EQ(Posted(), "ABC10=1@1.15,ABC10=2.5@1.15");
}

// Scanner-first entry: the same code scanned again while its line is entered counts one more,
// wherever in the row the focus is, and leaves what the row held; typed by hand, the same
// characters are a quantity.
TEST_F(ScannerEntryTest, ASecondScanOfTheSameCodeAddsOne) {
    AddProduct("ABC10", "Ten", 2, 1.15);
    AddProduct("4006381", "Numbered", 3, 2);
    Start("Y");
    Scan(QStringLiteral("abc10\n"));
    Type(QStringLiteral("ABC10\n"));
    EXPECT_EQ(Text("txtQty"), "2.00");
    Type(QStringLiteral("abc10\n"));
    EXPECT_EQ(Text("txtQty"), "3.00");
    EXPECT_EQ(Focused(), "txtQty");
    EXPECT_EQ(Text("txtProd"), "ABC10 - Ten");
    Type(QStringLiteral("\n10"));  // on to the total, which gets 10
    Type(QStringLiteral("abc10\n"));
    EXPECT_EQ(Text("txtTotal"), "10");
    EXPECT_EQ(Text("txtQty"), "4.00");
    EXPECT_EQ(Focused(), "txtTotal");
    Type(QStringLiteral("\n\n"));  // to the sale price, to Load
    ASSERT_EQ(Focused(), "cmdLoad");
    Type(QStringLiteral("abc10\n"));  // the Load button has the focus: still one more
    EXPECT_EQ(Text("txtQty"), "5.00");
    EXPECT_EQ(Focused(), "cmdLoad");
    Type(QStringLiteral("\n"));
    EXPECT_EQ(Posted(), "ABC10=5@2");

    // A numeric code: scanned it counts, typed at a human pace it is the quantity.
    Type(QStringLiteral("4006381\n"));
    Type(QStringLiteral("4006381\n"));
    EXPECT_EQ(Text("txtQty"), "2.00");
    EXPECT_EQ(Focused(), "txtQty");
    now_ += 1000;
    QCoreApplication::processEvents();
    for (QChar c : QStringLiteral("4006381"))
        Type(QString(c), 300);
    Type(QStringLiteral("\n"), 300);
    EXPECT_EQ(Text("txtQty"), "4006381.00");
    EXPECT_EQ(Focused(), "txtTotal");
    // Another product's code is not this line's: it goes in as typing does.
    Box("txtQty")->setFocus();
    Type(QStringLiteral("abc10\n"));
    EXPECT_EQ(Text("txtQty"), "10.00");
}

// A box's barcode picks its product as a scan of its code does, whichever way the search looks
// and whether or not Enter waits for the whole code; its UPC-A and EAN-13 are one barcode.
TEST_F(ScannerEntryTest, ABarcodeOnTheBoxPicksItsProductInEveryMode) {
    AddProduct("LAMP", "Desk lamp", 30, 12);
    rows_.back().barcodes = {"00036000291452"};
    AddProduct("DESK", "Oak desk", 200, 90);
    rows_.back().barcodes = {"05012345678900", "KIT-DESK"};
    Start("N");
    struct Case {
        const char* pick_on_exact_code;
        const char* descriptions;
        const char* scanned;
        const char* picked;
    };
    const Case cases[] = {
        {.pick_on_exact_code = "N",
         .descriptions = "N",
         .scanned = "036000291452",
         .picked = "LAMP"},
        {.pick_on_exact_code = "N",
         .descriptions = "Y",
         .scanned = "0036000291452",
         .picked = "LAMP"},
        {.pick_on_exact_code = "Y",
         .descriptions = "N",
         .scanned = "00036000291452",
         .picked = "LAMP"},
        {.pick_on_exact_code = "Y",
         .descriptions = "Y",
         .scanned = "5012345678900",
         .picked = "DESK"},
        {.pick_on_exact_code = "N", .descriptions = "N", .scanned = "KIT-DESK", .picked = "DESK"},
        {.pick_on_exact_code = "Y", .descriptions = "N", .scanned = "desk", .picked = "DESK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scanned) + ", pick on exact code " + c.pick_on_exact_code +
                     ", descriptions " + c.descriptions);
        library_.values.Settings[SettingItem::PickOnExactCode] = c.pick_on_exact_code;
        library_.values.Settings[SettingItem::SearchDescriptions] = c.descriptions;
        Box("txtProd")->setFocus();
        Box("txtProd")->clear();
        Type(QString::fromLatin1(c.scanned) + QLatin1Char('\n'));
        ASSERT_TRUE(Picked());
        EXPECT_EQ(Text("txtProd").substr(0, std::string(c.picked).size() + 3),
                  std::string(c.picked) + " - ");
        EXPECT_EQ(Focused(), "txtQty");
    }
    // A GTIN no product has is told as an unknown code is.
    Box("txtProd")->setFocus();
    Box("txtProd")->clear();
    Type(QStringLiteral("96385074\n"));
    EXPECT_FALSE(Picked());
    EXPECT_EQ(Panel(2), QStringLiteral("No Product has the code 96385074"));
}

// In scanner-first entry a second box of the picked product counts one more, whether its
// barcode or its code is scanned; another barcode's digits are a quantity as before.
TEST_F(ScannerEntryTest, ASecondScanOfTheSameBarcodeAddsOne) {
    AddProduct("DESK", "Oak desk", 200, 90);
    rows_.back().barcodes = {"05012345678900"};
    Start("Y");
    Type(QStringLiteral("5012345678900\n"));
    ASSERT_TRUE(Picked());
    EXPECT_EQ(Text("txtQty"), "1.00");
    Type(QStringLiteral("5012345678900\n"));
    EXPECT_EQ(Text("txtQty"), "2.00");
    Type(QStringLiteral("desk\n"));
    EXPECT_EQ(Text("txtQty"), "3.00");
    EXPECT_EQ(Text("txtProd"), "DESK - Oak desk");
    EXPECT_EQ(Focused(), "txtQty");
}

// A case's barcode books the case's units, and so does each further scan of it; a GS1 scan
// counts boxes of what its GTIN stands for, (01) or (02) alike.
TEST_F(ScannerEntryTest, ACaseBarcodeBooksItsUnits) {
    AddProduct("DESK", "Oak desk", 200, 90);
    rows_.back().barcodes = {"05012345678900", "15012345678907"};
    rows_.back().packs = {1, 12};
    Start("Y");
    Type(QStringLiteral("15012345678907\n"));
    ASSERT_TRUE(Picked());
    EXPECT_EQ(Text("txtQty"), "12.00");
    EXPECT_EQ(Focused(), "txtQty");
    Type(QStringLiteral("15012345678907\n"));
    EXPECT_EQ(Text("txtQty"), "24.00");
    Type(QStringLiteral("desk\n"));  // the code is one unit
    EXPECT_EQ(Text("txtQty"), "25.00");
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("2500\n"));
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("\n"));
    EXPECT_EQ(Posted(), "DESK=25@100");

    struct Case {
        const char* scan;
        const char* quantity;  // "" when the scan is refused
    };
    const Case cases[] = {
        {"]C10115012345678907\n", "12.00"},       // a case, no count
        {"]C101150123456789073705\n", "60.00"},   // five cases
        {"]C102050123456789003705\n", "5.00"},    // five units of the contained item
        {"]C102150123456789073702\n", "24.00"},   // two cases of the contained item
        {"]C10105012345678900\n", "1.00"},        // a unit, no count: the quantity stays
        {"]C101150123456789073799999999\n", ""},  // more units than a quantity holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scan);
        Box("txtProd")->setFocus();
        Box("txtProd")->clear();
        Type(QString::fromLatin1(c.scan));
        if (*c.quantity == '\0') {
            EXPECT_FALSE(Picked());
            EXPECT_TRUE(Panel(2).contains(QStringLiteral("more than a quantity of 99999999")))
                << Panel(2).toStdString();
            continue;
        }
        ASSERT_TRUE(Picked());
        EXPECT_EQ(Text("txtQty"), c.quantity);
    }
}

// With the company's price rule, a typed total makes Unit SP offer the rule's price for the unit
// cost; a price typed there stays; one under the lowest margin is asked about once, and a No
// keeps the line to mend.
TEST_F(ScannerEntryTest, ThePriceRuleOffersAPriceAndAsksBeforeLoadingUnderItsMargin) {
    AddProduct("WIDGET", "Blue widget", 30, 12);
    ASSERT_TRUE(sdo::SetPriceRule(first_, "markup=40 ending=.99 lowest-margin=10").ok());
    Start("N");
    Type(QStringLiteral("widget"));
    ASSERT_TRUE(Picked());
    ASSERT_EQ(Focused(), "txtQty");
    EXPECT_EQ(Text("txtSP"), "30.00");  // the product's own price until a cost is typed
    Type(QStringLiteral("4\n"));
    Type(QStringLiteral("34\n"));  // 8.50 a unit: 11.90 with the markup, up to 11.99
    EXPECT_EQ(Text("txtSP"), "11.99");
    Box("txtTotal")->setFocus();
    Type(QStringLiteral("40\n"));  // 10.00 a unit: 14.00, up to 14.99
    EXPECT_EQ(Text("txtSP"), "14.99");
    ASSERT_EQ(Focused(), "txtSP");
    Type(QStringLiteral("9"));  // typed: the rule offers nothing over it
    Box("txtTotal")->setFocus();
    Type(QStringLiteral("34\n"));
    EXPECT_EQ(Text("txtSP"), "9.00");
    Type(QStringLiteral("\n"));
    ASSERT_EQ(Focused(), "cmdLoad");
    scripted_.Press(QMessageBox::No);
    Type(QStringLiteral("\n"));
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_EQ(scripted_.told.back(),
              "Adjustment In|The sales price 9.00 is under the lowest margin of the price rule: "
              "at a unit cost of 8.50 the sales price is at least 9.35.\n\nLoad the line at "
              "9.00 all the same?");
    EXPECT_EQ(Posted(), "");
    EXPECT_EQ(Focused(), "txtSP");
    Type(QStringLiteral("\n"));
    scripted_.Press(QMessageBox::Yes);
    Type(QStringLiteral("\n"));
    EXPECT_EQ(scripted_.told.size(), 2u);
    EXPECT_EQ(Posted(), "WIDGET=4@8.5");

    // At the lowest price or over it, nothing is asked.
    Type(QStringLiteral("widget"));
    ASSERT_TRUE(Picked());
    Type(QStringLiteral("4\n"));
    Type(QStringLiteral("34\n"));
    EXPECT_EQ(Text("txtSP"), "11.99");
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("\n"));
    EXPECT_EQ(scripted_.told.size(), 2u);
    EXPECT_EQ(Posted(), "WIDGET=4@8.5,WIDGET=4@8.5");
}

// A supplier's note received in the window: every line listed, the unknown one too; each box
// scanned at a scanner's speed counts into its line (a case's barcode its units, a product not on
// the note an extra line); a new window finds every count; Post Delivery names the differences
// once, books the counted lines and saves the differences; the same note again is refused.
// A count kept for another company waits for it, and the clerk can drop it from here: nothing
// else can be received until it is posted there or dropped.
TEST_F(ScannerEntryTest, ACountKeptForAnotherCompanyCanBeDropped) {
    {
        const std::filesystem::path data = AppPaths::FromEnvironment().data;
        std::filesystem::create_directories(data);
        auto count = delivery::DeliveryCount::Open(data / "delivery-count.db");
        ASSERT_TRUE(count) << count.error();
        ASSERT_TRUE(
            count->Start({.company = "/elsewhere", .number = "DN-9", .supplier = "Acme Ltd"}, {})
                .ok());
    }
    Start("Y");
    EXPECT_FALSE(Child<QTreeWidget>("lviDelivery")->isVisible());
    auto* receive = window_->findChild<QAction*>(QStringLiteral("mnuReceiveDelivery"));
    auto* drop = window_->findChild<QAction*>(QStringLiteral("mnuDropDelivery"));
    ASSERT_TRUE(receive && drop);
    EXPECT_FALSE(receive->isEnabled());
    EXPECT_TRUE(drop->isEnabled());
    scripted_.Choose(QStringLiteral("mnuDropDelivery")).Press(QMessageBox::Yes);
    OpenMenu();
    ASSERT_FALSE(scripted_.told.empty());
    EXPECT_EQ(scripted_.told.back(),
              "Receive Delivery|Drop the count of delivery note DN-9 from Acme Ltd (kept for the "
              "company in /elsewhere)? The count is lost, and nothing more is posted from it.");
    EXPECT_TRUE(receive->isEnabled());
    EXPECT_FALSE(drop->isEnabled());
}

TEST_F(ScannerEntryTest, ADeliveryIsCountedByScanKeptThroughARestartAndPostedOnce) {
    AddProduct("LAMP", "Desk lamp", 30, 12);
    rows_.back().barcodes = {"00036000291452"};
    AddProduct("DESK", "Oak desk", 200, 90);
    rows_.back().barcodes = {"05012345678900", "15012345678907"};
    rows_.back().packs = {1, 12};
    AddProduct("CUP", "Mug", 4, 1);
    const std::string note = (home_ / "dn.csv").string();
    ASSERT_TRUE(WriteWholeFile(note,
                               "STOCK_CODE,EXPECTED_QTY,UNIT_COST,LOT,DELIVERY_NOTE,SUPPLIER\n"
                               "LAMP,2,10,L-7,DN-1042,Acme Ltd\nDESK,24,,,DN-1042,Acme Ltd\n"
                               "NOPE,1,,,DN-1042,Acme Ltd\n")
                    .ok());
    Start("Y");
    auto receive = [&](const std::string& note) {
        ChooseNote(note);
        OpenMenu();
        // The dialog had the keyboard: the window takes it back, as it does when one closes.
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    };
    auto rows = [&] {
        std::vector<std::string> shown;
        auto* panel = Child<QTreeWidget>("lviDelivery");
        for (int i = 0; panel && i < panel->topLevelItemCount(); ++i) {
            std::string row;
            for (int column = 0; column < 6; ++column)
                row += (column ? "|" : "") + panel->topLevelItem(i)->text(column).toStdString();
            shown.push_back(row);
        }
        return shown;
    };
    receive(note);
    ASSERT_TRUE(Child<QTreeWidget>("lviDelivery")->isVisible());
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"2|LAMP - Desk lamp|2.00|0.00|-2.00|\u25BC not counted",
                                        "3|DESK - Oak desk|24.00|0.00|-24.00|\u25BC not counted",
                                        "4|code NOPE|1.00|0.00|-1.00|? no product"}));
    // Each box: its scan, Enter on the quantity, Enter on the blank total, as a scanner desk does.
    Box("txtProd")->setFocus();
    Type(QStringLiteral("036000291452\n"));
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("15012345678907\n"));
    Type(QStringLiteral("15012345678907\n"));  // a second case
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("cup\n"));
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("\n"));
    EXPECT_EQ(Posted(), "");  // counted, not posted
    const std::vector<std::string> counted = {
        "2|LAMP - Desk lamp|2.00|1.00|-1.00|\u25BC short", "3|DESK - Oak desk|24.00|24.00|0.00|",
        "4|code NOPE|1.00|0.00|-1.00|? no product", "+|CUP - Mug||1.00||+ extra"};
    EXPECT_EQ(rows(), counted);
    // Each line shows the cost it is booked at before it is posted.
    std::string costs;
    for (int i = 0; i < Child<QTreeWidget>("lviDelivery")->topLevelItemCount(); ++i)
        costs += Child<QTreeWidget>("lviDelivery")->topLevelItem(i)->text(6).toStdString() + ";";
    EXPECT_EQ(costs, "10.00;90.00;;1.00;");

    // The program closed and started again: the count is where it was.
    NewWindow();
    LoadWindow();
    ASSERT_TRUE(Child<QTreeWidget>("lviDelivery")->isVisible());
    EXPECT_EQ(rows(), counted);

    const std::filesystem::path differences = home_ / "dn-differences.csv";
    const std::filesystem::path printed = home_ / "dn-differences.pdf";
    scripted_.Choose(QStringLiteral("mnuPostDelivery"))
        .Press(QMessageBox::Yes)
        .InDialog(ovrin::testing::Act<QFileDialog>([&](QFileDialog& dialog) {
            // Posted, the count is closed before anything waits on the clerk: a window killed
            // here finds no open delivery at its next start.
            auto count = delivery::DeliveryCount::Open(AppPaths::FromEnvironment().data /
                                                       "delivery-count.db");
            ASSERT_TRUE(count) << count.error();
            auto open = count->Current();
            ASSERT_TRUE(open) << open.error();
            EXPECT_FALSE(open.value());
            dialog.selectFile(QString::fromStdString(differences.string()));
            static_cast<QDialog&>(dialog).accept();
        }))
        .Press(QMessageBox::Yes)  // printed too
        .InDialog([&](QDialog& dialog) {
            QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(printed.string()));
            return int(QDialog::Accepted);
        });
    OpenMenu();
    ASSERT_GE(scripted_.told.size(), 2u);
    EXPECT_EQ(scripted_.told[scripted_.told.size() - 2],
              "Post Delivery|Post delivery note DN-1042 from Acme Ltd with these differences?\n"
              "\nLAMP - Desk lamp: 1.00 short\nline 4, code NOPE: no product of the company, not "
              "posted\nCUP - Mug: 1.00 not on the note");
    EXPECT_EQ(Posted(), "LAMP=1@10,DESK=24@90,CUP=1@1");
    EXPECT_FALSE(Child<QTreeWidget>("lviDelivery")->isVisible());
    ASSERT_EQ(Log()->topLevelItemCount(), 3);
    // Each line logged with what it was booked with: the note's lot goes on the labels.
    EXPECT_TRUE(Log()->topLevelItem(2)->toolTip(0).contains(QStringLiteral("Lot L-7")))
        << Log()->topLevelItem(2)->toolTip(0).toStdString();
    Result<std::string> saved = ReadWholeFile(differences);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_NE(saved->find("DN-1042,Acme Ltd,2,LAMP,Desk lamp,2.00,1.00,-1.00,short\r\n"),
              std::string::npos)
        << saved.value();
    EXPECT_EQ(ReadWholeFile(printed).value_or("").substr(0, 5), "%PDF-");

    // The same note again is refused as it is opened, before anything is counted.
    ChooseNote(note).Press(QMessageBox::Ok);
    OpenMenu();
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(scripted_.told.back(),
              "Receive Delivery|Delivery note DN-1042 from Acme Ltd was "
              "posted on " +
                  today + " by MANAGER");
    EXPECT_FALSE(Child<QTreeWidget>("lviDelivery")->isVisible());

    // Counted blind, the next note: no expected quantity shown; the count stays blind until it
    // ends, and dropped it is gone.
    const std::string next = (home_ / "dn-1043.csv").string();
    ASSERT_TRUE(WriteWholeFile(next,
                               "STOCK_CODE,EXPECTED_QTY,UNIT_COST,DELIVERY_NOTE,SUPPLIER\n"
                               "LAMP,2,10,DN-1043,Acme Ltd\n")
                    .ok());
    scripted_.Choose(QStringLiteral("mnuCountBlind"));
    OpenMenu();
    receive(next);
    Box("txtProd")->setFocus();
    Type(QStringLiteral("036000291452\n"));
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("\n"));
    EXPECT_EQ(rows().front(), "2|LAMP - Desk lamp||1.00||");
    scripted_.Choose(QStringLiteral("mnuCountBlind"));
    OpenMenu();
    EXPECT_EQ(rows().front(), "2|LAMP - Desk lamp||1.00||");
    scripted_.Choose(QStringLiteral("mnuDropDelivery")).Press(QMessageBox::Yes);
    OpenMenu();
    EXPECT_FALSE(Child<QTreeWidget>("lviDelivery")->isVisible());
    EXPECT_EQ(Posted(), "LAMP=1@10,DESK=24@90,CUP=1@1");
}

// The company is asked at the scan, so a list read back from the cache file finds a barcode
// added since and no longer one taken off; a company that cannot be asked refuses the scan and
// keeps its text, never calling it unknown.
TEST_F(ScannerEntryTest, ABarcodeIsAskedOfTheCompanyAtTheScan) {
    AddProduct("LAMP", "Desk lamp", 30, 12);
    rows_.back().barcodes = {"00036000291452"};
    ASSERT_TRUE(sdo::AddProducts(first_, rows_).ok());
    library_.values.Settings[SettingItem::PickOnExactCode] = "N";
    SaveOptions("3", "N", "Y");
    LoadWindow();  // from the company, which writes the cache
    ASSERT_TRUE(sdo::RemoveBarcode(first_, "LAMP", "036000291452").ok());
    ASSERT_TRUE(sdo::AddBarcode(first_, "LAMP", "5012345678900").ok());
    LoadWindow();  // from the cache
    auto scan = [&](const char* scanned) {
        Box("txtProd")->setFocus();
        Box("txtProd")->clear();
        Type(QString::fromLatin1(scanned) + QLatin1Char('\n'));
    };
    scan("5012345678900");
    ASSERT_TRUE(Picked());
    EXPECT_EQ(Text("txtProd"), "LAMP - Desk lamp");
    scan("0036000291452");
    EXPECT_FALSE(Picked());
    EXPECT_EQ(Panel(2), QStringLiteral("No Product has the code 0036000291452"));

    const std::filesystem::path away = first_.string() + "-away";
    std::filesystem::rename(first_, away);
    scan("5012345678900");
    std::filesystem::rename(away, first_);
    EXPECT_FALSE(Picked());
    EXPECT_EQ(Text("txtProd"), "5012345678900");
    // With the engine's own account of why.
    EXPECT_TRUE(Panel(2).startsWith(QStringLiteral(
        "The scan was refused: the company could not be asked who has the barcode: ")))
        << Panel(2).toStdString();
}

// The rest of a text that matched nothing is not searched again, unless the search now looks
// elsewhere: a code search that found nothing says nothing of the descriptions.
TEST_F(ScannerEntryTest, ATextThatMatchedNothingIsSearchedAgainInTheOtherMode) {
    AddProduct("PAP1", "Blue pen", 2, 1);
    Start("N");
    Type(QStringLiteral("blu"));
    EXPECT_FALSE(Picked());
    Type(QStringLiteral("e"));
    EXPECT_FALSE(Picked());
    library_.values.Settings[SettingItem::SearchDescriptions] = "Y";
    Type(QStringLiteral(" "));
    ASSERT_TRUE(Picked());
    EXPECT_EQ(Text("txtProd"), "PAP1 - Blue pen");
}

// One GS1 scan: the product by its GTIN, the count as the quantity, and the lot and expiry
// posted with the line, kept in the company and shown on the log row.
TEST_F(ScannerEntryTest, AnElementStringFillsTheLineAndItsLotAndExpiryArePostedWithIt) {
    AddProduct("LAMP", "Desk lamp", 30, 12);
    rows_.back().barcodes = {"00036000291452"};
    Start("Y");
    Type(
        QStringLiteral("]C1"
                       "0100036000291452"
                       "3712"
                       "\x1D"
                       "10Lot-7b"
                       "\x1D"
                       "17260200\n"));
    ASSERT_TRUE(Picked());
    EXPECT_EQ(Text("txtProd"), "LAMP - Desk lamp");
    EXPECT_EQ(Text("txtQty"), "12.00");
    EXPECT_EQ(Focused(), "txtQty");
    // The lot and expiry are seen before Load, for as long as the line is on screen.
    EXPECT_EQ(Panel(2), QStringLiteral("Lot Lot-7b, expiry 2026-02-28"));
    Type(QStringLiteral("\n"));  // the count stays
    Type(QStringLiteral("24\n"));
    Type(QStringLiteral("\n"));
    ASSERT_EQ(Focused(), "cmdLoad");
    QTest::qWait(50);
    EXPECT_EQ(Panel(2), QStringLiteral("Lot Lot-7b, expiry 2026-02-28"));
    Type(QStringLiteral("\n"));
    EXPECT_EQ(Posted(), "LAMP=12@2");
    EXPECT_TRUE(Panel(2).contains(QStringLiteral(" posted - LAMP"))) << Panel(2).toStdString();
    EXPECT_EQ(ovrin::testing::QueryText(first_, "SELECT lot || ' ' || expiry FROM stock_tran"),
              "Lot-7b 2026-02-28");
    QString tip = Log()->topLevelItem(0)->toolTip(0);
    EXPECT_TRUE(tip.contains(QStringLiteral("Lot Lot-7b"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Expiry 2026-02-28"))) << tip.toStdString();

    // The next line, typed by hand, keeps no lot.
    Type(QStringLiteral("lamp\n"));
    Type(QStringLiteral("1\n"));
    Type(QStringLiteral("3\n"));
    Type(QStringLiteral("\n"));
    Type(QStringLiteral("\n"));
    EXPECT_EQ(ovrin::testing::QueryText(
                  first_, "SELECT count(*) FROM stock_tran WHERE lot IS NULL AND expiry IS NULL"),
              "1");
}

// A scanner that cannot send FNC1 sends what the setting names instead; the common ones are
// taken only when it names none.
TEST_F(ScannerEntryTest, TheScannersStandInForFnc1IsASetting) {
    AddProduct("LAMP", "Desk lamp", 30, 12);
    rows_.back().barcodes = {"00036000291452"};
    ASSERT_TRUE(
        library_.store.Save(library_.values.Startup.ProductKey, kProgramSection, "ScannerFnc1", "^")
            .ok());
    Start("Y");
    Type(
        QStringLiteral("^0100036000291452"
                       "374^"
                       "10lot9\n"));
    ASSERT_TRUE(Picked());
    EXPECT_EQ(Text("txtQty"), "4.00");
    Box("txtProd")->setFocus();
    Type(QStringLiteral("~0100036000291452\n"));
    EXPECT_FALSE(Picked());
    EXPECT_EQ(Panel(2), QStringLiteral("No Product has the code ~0100036000291452"));
}

TEST_F(ScannerEntryTest, AMalformedElementStringIsRefusedWithWhatIsWrong) {
    AddProduct("LAMP", "Desk lamp", 30, 12);
    rows_.back().barcodes = {"00036000291452"};
    Start("N");
    struct Case {
        const char* scanned;
        const char* told;
    };
    const Case cases[] = {
        {.scanned = "]C10100036000291453",
         .told = "The scan was refused: (01) 00036000291453 has the check digit 3, it should be 2"},
        {.scanned = "]C10195012345678903",
         .told = "The scan was refused: no product has the GTIN 95012345678903"},
        {.scanned = "]C117261399",
         .told = "The scan was refused: (17) 261399 is not a date (YYMMDD)"},
        {.scanned = "]C11012",
         .told = "The scan was refused: it names no product: it has no GTIN, (01) or (02)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanned);
        Box("txtProd")->setFocus();
        Box("txtProd")->clear();
        Type(QString::fromLatin1(c.scanned) + QLatin1Char('\n'));
        EXPECT_FALSE(Picked());
        EXPECT_EQ(Focused(), "txtProd");
        EXPECT_EQ(Panel(2).toStdString(), c.told);
        EXPECT_EQ(Box("txtProd")->selectedText(), Box("txtProd")->text());
    }
    EXPECT_EQ(Posted(), "");
}

}  // namespace
}  // namespace ovrin
