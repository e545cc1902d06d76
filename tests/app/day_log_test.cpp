// The day's log: a posted line reversed in one step, today's lines kept across a restart, and
// the log saved as CSV and printed.

#include <gtest/gtest-spi.h>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/posted_log.h"
#include "dialogs/frm_login.h"
#include "dialogs/frm_path.h"
#include "main_window_fixture.h"
#include "platform/base/app_paths.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/csv.h"
#include "platform/sdo/product_barcodes.h"
#include "platform/ui/contrast.h"
#include "platform/ui/status_panels.h"
#include "queue/line_queue.h"
#include "test_support/company_query.h"

namespace ovrin {
namespace {

using ovrin::testing::Act;

constexpr const char* kBoltText = "BOLT - Bolt, \"hex\" \xC3\xA9";

class DayLogTest : public ovrin::testing::MainWindowTest {
  protected:
    void SetUp() override {
        sdo::ProductRow bolt, nut;
        bolt.stock_code = "BOLT";
        bolt.description = "Bolt, \"hex\" \xC3\xA9";
        bolt.qty_in_stock = 10;
        bolt.sales_price = 9;
        bolt.last_purchase_price = 4;
        nut.stock_code = "NUT";
        nut.description = "Nut";
        ASSERT_TRUE(sdo::AddProducts(first_, {bolt, nut}).ok());
        KeepTodaysLog("N");
    }
    void KeepTodaysLog(const char* on) {
        library_.values.Settings[SettingItem::ShowTodaysAdjustments] = on;
        SaveOptions("3", "Y", "N");
    }
    bool StruckThrough(int row) { return Log()->topLevelItem(row)->font(1).strikeOut(); }
    QString Tip(int row) { return Log()->topLevelItem(row)->toolTip(1); }
    // A result stays in the status bar a few seconds; then the product count comes back.
    void ExpectTheCountBack() {
        auto* timer = Child<QTimer>("tmrMessage");
        ASSERT_TRUE(timer->isActive());
        EXPECT_GE(timer->interval(), 3000);
        QMetaObject::invokeMethod(timer, "timeout");
        EXPECT_EQ(Panel(2), QStringLiteral("There are 2 Products"));
    }
    double Query(const char* sql) { return ovrin::testing::QueryNumber(first_, sql); }
    double Outs() { return Query("SELECT count(*) FROM stock_tran WHERE type = 2"); }
};

// Every text reads against its background in a light and in a dark desktop theme: the reversed
// lines, the captions, the boxes and the light-yellow ones among them.
TEST_F(DayLogTest, TextsReadInALightAndADarkTheme) {
    const QPalette desktop = QApplication::palette();
    QPalette dark(QColor(45, 45, 45));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    const std::pair<const char*, QPalette> themes[] = {{"light", QPalette(QColor(239, 239, 239))},
                                                       {"dark", dark}};
    LoadWindow();
    Post("bol", "3", "16.5", "12");
    Post("nut", "1", "1", "1");
    int reversed = 0;
    for (const auto& [name, palette] : themes) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
        SelectRow(reversed);
        scripted_.Press(QMessageBox::Yes);
        QTest::keyClick(Log(), Qt::Key_Delete);
        ASSERT_TRUE(StruckThrough(reversed));
        const QColor line = Log()->topLevelItem(reversed)->foreground(1).color();
        const QColor base = Log()->palette().color(QPalette::Base);
        EXPECT_GE(ui::ContrastRatio(line, base), ui::kReadableContrast);
        EXPECT_NE(line, Log()->palette().color(QPalette::Text)) << "set apart from the others";
        ++reversed;
        // The entry row as it stands with nothing picked: the boxes light yellow and disabled.
        for (QWidget* control : window_->findChildren<QWidget*>()) {
            if (!control->isVisible() ||
                !(control->inherits("QLabel") || control->inherits("QLineEdit"))) {
                continue;
            }
            const QPalette& own = control->palette();
            const QPalette::ColorGroup group =
                control->isEnabled() ? QPalette::Active : QPalette::Disabled;
            const bool box = control->inherits("QLineEdit");
            const QColor text = own.color(group, box ? QPalette::Text : QPalette::WindowText);
            const QColor back = own.color(group, box ? QPalette::Base : QPalette::Window);
            if (!control->isEnabled() && back != QColor(255, 255, 192)) continue;
            EXPECT_GE(ui::ContrastRatio(text, back), ui::kReadableContrast)
                << control->objectName().toStdString();
        }
    }
    QApplication::setPalette(desktop);
}

TEST_F(DayLogTest, DeleteOnASelectedLineReversesItOnceAfterTheConfirmation) {
    LoadWindow();
    Post("bol", "3", "16.5", "12");
    ASSERT_EQ(Log()->topLevelItemCount(), 1);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'BOLT'"), 13);
    // The line's result without a dialog: its reference and the stock it left.
    EXPECT_EQ(Panel(2), QStringLiteral("AI000001 posted - BOLT: 13.00 in stock"));
    EXPECT_TRUE(Tip(0).startsWith(QStringLiteral("AI000001, posted 20"))) << Tip(0).toStdString();
    EXPECT_TRUE(Tip(0).endsWith(QStringLiteral("\n13.00 in stock after it")))
        << Tip(0).toStdString();
    ExpectTheCountBack();

    // Delete in the search box, or on the log with no line selected, reverses nothing.
    QTest::keyClick(Box("txtProd"), Qt::Key_Delete);
    Log()->setFocus();
    QTest::keyClick(Log(), Qt::Key_Delete);
    EXPECT_TRUE(scripted_.told.empty());

    SelectRow(0);
    scripted_.Press(QMessageBox::No);
    QTest::keyClick(Log(), Qt::Key_Delete);
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_EQ(scripted_.told[0],
              std::string("Reverse Adjustment|Reverse the adjustment in AI000001: 3.00 of ") +
                  kBoltText +
                  "?\n\nAn adjustment out of the same quantity and unit cost will be posted with "
                  "the reference AI000001.");
    EXPECT_EQ(Outs(), 0);
    EXPECT_FALSE(StruckThrough(0));

    // Shift+Delete is not Delete; the keypad's Delete is.
    SelectRow(0);
    QTest::keyClick(Log(), Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(scripted_.told.size(), 1u);
    scripted_.Press(QMessageBox::Yes);
    QTest::keyClick(Log(), Qt::Key_Delete, Qt::KeypadModifier);
    // No box to dismiss: the struck-through row, its tool tip and the status bar say it.
    ASSERT_EQ(scripted_.told.size(), 2u);
    EXPECT_EQ(Panel(2), QStringLiteral("AI000001 is reversed. Put back: the last purchase price "
                                       "to 4.00; the sales price to 9.00."));
    EXPECT_TRUE(Tip(0).contains(QStringLiteral("\nReversed 20"))) << Tip(0).toStdString();
    EXPECT_TRUE(
        Tip(0).endsWith(QStringLiteral(" by MANAGER\nPut back: the last purchase price to "
                                       "4.00\nPut back: the sales price to 9.00")))
        << Tip(0).toStdString();
    EXPECT_EQ(Outs(), 1);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'BOLT'"), 10);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock WHERE stock_code = 'BOLT'"), 9);
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock WHERE stock_code = 'BOLT'"), 4);
    EXPECT_TRUE(StruckThrough(0));
    EXPECT_EQ(Log()->topLevelItem(0)->text(0), QStringLiteral("3.00"));  // the texts stay
    EXPECT_TRUE(Box("txtProd")->hasFocus());
    ExpectTheCountBack();

    // A second Delete is refused by the window, before any question.
    SelectRow(0);
    scripted_.Press(QMessageBox::Ok);
    QTest::keyClick(Log(), Qt::Key_Delete);
    EXPECT_EQ(scripted_.told.back(), "Reverse Adjustment|AI000001 is already reversed.");
    EXPECT_EQ(Outs(), 1);
}

TEST_F(DayLogTest, RightClickOnALineOffersReverseAdjustmentBeforeTheMenu) {
    LoadWindow();
    Post("bol", "3", "16.5", "12");
    // Sold meanwhile: the reversal is refused with the reason and the line stays reversible.
    {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(first_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("UPDATE stock SET qty_in_stock = 1 WHERE stock_code = 'BOLT'").ok());
    }
    Box("txtProd")->setText(QStringLiteral("NU"));
    scripted_.Choose(QStringLiteral("mnuReverse")).Press(QMessageBox::Yes).Press(QMessageBox::Ok);
    QTest::mouseClick(Log()->viewport(), Qt::RightButton, Qt::NoModifier, RowAt(0));
    EXPECT_EQ(scripted_.menus, 1);
    // Delete shown beside the line's entry, as the window's keys beside theirs.
    EXPECT_EQ(scripted_.last_menu_keys,
              (std::vector<std::string>{"mnuReverse=Del", "mnuSaveLog=Ctrl+S", "mnuPrintLog=Ctrl+P",
                                        "mnuHelp=F1"}));
    EXPECT_EQ(Box("txtProd")->text(), QString());  // emptied as by every right-click menu
    ASSERT_EQ(scripted_.told.size(), 2u);
    EXPECT_EQ(scripted_.told[1],
              "Reverse Adjustment Error|ERROR - AI000001 was not reversed\n\nReversing it would "
              "take BOLT below zero in stock (1.00 in stock, 3.00 to take out)");
    EXPECT_EQ(scripted_.last_icon, QMessageBox::Critical);
    EXPECT_EQ(Outs(), 0);
    EXPECT_FALSE(StruckThrough(0));

    // Stock back, and a price changed meanwhile: reversed, and the message names what it left.
    {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(first_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("UPDATE stock SET qty_in_stock = 13, sales_price = 14 WHERE "
                             "stock_code = 'BOLT'")
                        .ok());
    }
    scripted_.Choose(QStringLiteral("mnuReverse")).Press(QMessageBox::Yes);
    QTest::mouseClick(Log()->viewport(), Qt::RightButton, Qt::NoModifier, RowAt(0));
    EXPECT_EQ(scripted_.told.size(), 3u);  // the question only
    EXPECT_EQ(Panel(2), QStringLiteral("AI000001 is reversed. Put back: the last purchase price "
                                       "to 4.00. Left as it is: the sales price (it was changed "
                                       "after the line: 14.00)"));
    EXPECT_TRUE(Tip(0).endsWith(
        QStringLiteral("\nLeft as it is: the sales price (it was changed after the line: 14.00)")))
        << Tip(0).toStdString();
    EXPECT_EQ(Outs(), 1);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock WHERE stock_code = 'BOLT'"), 14);
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock WHERE stock_code = 'BOLT'"), 4);
    EXPECT_TRUE(StruckThrough(0));

    // Reversed: the entry is there but cannot be chosen; the window's commands still can.
    EXPECT_NONFATAL_FAILURE(
        {
            scripted_.Choose(QStringLiteral("mnuReverse"));
            QTest::mouseClick(Log()->viewport(), Qt::RightButton, Qt::NoModifier, RowAt(0));
        },
        "The menu has no entry mnuReverse to choose");
    scripted_.Choose(QStringLiteral("mnuAbout")).InDialog(ovrin::testing::Accepted);
    QTest::mouseClick(Log()->viewport(), Qt::RightButton, Qt::NoModifier, RowAt(0));
    EXPECT_EQ(Opened("frmAbout"), 1);
    EXPECT_EQ(Outs(), 1);
}

// A row that came from elsewhere (no reference of this program's) is never reversed.
TEST_F(DayLogTest, ALineWithoutAnAIReferenceIsNotReversed) {
    LoadWindow();
    AddPostedRow();
    SelectRow(0);
    scripted_.Press(QMessageBox::Ok);
    QTest::keyClick(Log(), Qt::Key_Delete);
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_EQ(scripted_.told[0],
              "Reverse Adjustment|Only adjustments posted by this program can be reversed.");
    EXPECT_EQ(Outs(), 0);
}

TEST_F(DayLogTest, TodaysLinesComeBackAfterARestartAndAfterTheCompanyChanges) {
    KeepTodaysLog("Y");
    LoadWindow();
    EXPECT_EQ(Log()->topLevelItemCount(), 0);
    // 10 for 3: the unit cost shows 3.33, and the total stays 10.00 after the restart.
    Post("bol", "3", "10", "12");
    Post("nut", "2", "5", "4");
    SelectRow(0);
    scripted_.Press(QMessageBox::Yes);
    QTest::keyClick(Log(), Qt::Key_Delete);
    ASSERT_EQ(Outs(), 1);

    // The program ends, or falls over, and starts again.
    NewWindow();
    LoadWindow();
    ASSERT_EQ(Log()->topLevelItemCount(), 2);
    QTreeWidgetItem* nut = Log()->topLevelItem(0);
    QTreeWidgetItem* bolt = Log()->topLevelItem(1);
    EXPECT_EQ(nut->text(1), QStringLiteral("NUT - Nut"));
    EXPECT_TRUE(StruckThrough(0));
    const QStringList bolt_texts{QStringLiteral("3.00"), QString::fromUtf8(kBoltText),
                                 QStringLiteral("10.00"), QStringLiteral("3.33"),
                                 QStringLiteral("12.00")};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(bolt->text(column), bolt_texts[column]) << column;
    EXPECT_FALSE(StruckThrough(1));
    // Reversed in the company before the restart: refused again now.
    SelectRow(0);
    scripted_.Press(QMessageBox::Ok);
    QTest::keyClick(Log(), Qt::Key_Delete);
    EXPECT_EQ(scripted_.told.back(), "Reverse Adjustment|AI000002 is already reversed.");

    // Another company has none of today's lines; back to this one, they are there again.
    SaveOptionsFor(second_);
    auto change_to = [this](const std::filesystem::path& folder) {
        scripted_.Choose(QStringLiteral("mnuPath"))
            .InDialog(Act<frmPath>([folder](frmPath& dialog) {
                dialog.txtPath->setText(QString::fromStdString(folder.string()));
                QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
            }));
        OpenMenu();
    };
    change_to(second_);
    EXPECT_EQ(Log()->topLevelItemCount(), 0);
    change_to(first_);
    EXPECT_EQ(Log()->topLevelItemCount(), 2);

    // With the option off a restart starts with an empty log, as it always did.
    KeepTodaysLog("N");
    NewWindow();
    LoadWindow();
    EXPECT_EQ(Log()->topLevelItemCount(), 0);
}

// After the numbers came round again two lines share AI000001: the one the user picks is the one
// reversed, found by its own row, and the other stands.
TEST_F(DayLogTest, OfTwoLinesSharingAReferenceTheOnePickedIsReversed) {
    LoadWindow();
    Post("bol", "3", "16.5", "12");
    {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(first_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("UPDATE setup SET last_adjustment_in = 0").ok());
    }
    Post("nut", "2", "5", "4");
    ASSERT_EQ(Log()->topLevelItemCount(), 2);
    ASSERT_EQ(Query("SELECT count(*) FROM stock_tran WHERE reference = 'AI000001'"), 2);
    SelectRow(1);  // the bolts, posted first
    scripted_.Press(QMessageBox::Yes);
    QTest::keyClick(Log(), Qt::Key_Delete);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'BOLT'"), 10);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'NUT'"), 2);
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran WHERE type = 2 AND"
                           " stock_code = 'BOLT'"),
                     1);
    EXPECT_TRUE(StruckThrough(1));
    EXPECT_FALSE(StruckThrough(0));
}

// A company that does not answer the posting (here its file stays locked by another writer):
// whether the line arrived is not known. Offered the queue and declining it, the clerk is told so
// and the line stays on screen.
TEST_F(DayLogTest, ALineTheCompanyDidNotAnswerStaysOnScreen) {
    LoadWindow();
    EnterLine("bol", "3", "6", "9");
    ASSERT_FALSE(HasFatalFailure());
    auto other = db::sqlite::Connection::Open(sdo::SetupFileOf(first_).string(),
                                              db::sqlite::Connection::Mode::ReadWrite);
    ASSERT_TRUE(other->Exec("BEGIN IMMEDIATE").ok());
    scripted_.Press(QMessageBox::No).Press(QMessageBox::Ok);
    QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
    ASSERT_TRUE(other->Exec("ROLLBACK").ok());
    ASSERT_EQ(scripted_.told.size(), 2u);
    EXPECT_EQ(scripted_.told[0].rfind("Adjustment In|The company cannot be reached: ", 0), 0u)
        << scripted_.told[0];
    EXPECT_NE(scripted_.told[0].find("Keep receiving?"), std::string::npos) << scripted_.told[0];
    EXPECT_EQ(scripted_.told[1].rfind("Adjustment In Error|ERROR - Adjustment In Failed\n\n"
                                      "The company cannot be reached: ",
                                      0),
              0u)
        << scripted_.told[1];
    scripted_.told.erase(scripted_.told.begin());
    EXPECT_EQ(Log()->topLevelItemCount(), 0);
    EXPECT_EQ(Box("txtProd")->text(), QString::fromUtf8(kBoltText));
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("3.00"));
    EXPECT_EQ(Box("txtTotal")->text(), QStringLiteral("6.00"));
    // Once the company answers, the same line posts with one more press.
    QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
    EXPECT_EQ(scripted_.told.size(), 1u);
    EXPECT_EQ(Log()->topLevelItemCount(), 1);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'BOLT'"), 13);
}

// Taking the queue instead, the line waits under the key it was sent with, shown as queued, and
// so does the next; Post Queued Lines finds the company answering and posts them, each once, in
// the order taken; with none waiting, a Load posts at once.
TEST_F(DayLogTest, ALineTheCompanyDidNotAnswerCanWaitInTheQueue) {
    LoadWindow();
    EnterLine("bol", "3", "6", "9");
    ASSERT_FALSE(HasFatalFailure());
    auto other = db::sqlite::Connection::Open(sdo::SetupFileOf(first_).string(),
                                              db::sqlite::Connection::Mode::ReadWrite);
    ASSERT_TRUE(other->Exec("BEGIN IMMEDIATE").ok());
    scripted_.Press(QMessageBox::Yes);
    QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
    ASSERT_TRUE(other->Exec("ROLLBACK").ok());
    ASSERT_EQ(scripted_.told.size(), 1u);
    scripted_.told.clear();
    ASSERT_EQ(Log()->topLevelItemCount(), 1);
    EXPECT_TRUE(PostedLog::IsQueued(Log()->topLevelItem(0)));
    EXPECT_TRUE(Box("txtProd")->text().isEmpty());

    Post("bol", "2", "4", "9");
    auto* log = static_cast<PostedLog*>(Log());
    ASSERT_EQ(log->topLevelItemCount(), 2);
    EXPECT_TRUE(PostedLog::IsQueued(log->topLevelItem(0)));
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 0);

    scripted_.Choose(QStringLiteral("mnuPostQueued"));
    OpenMenu();
    EXPECT_TRUE(scripted_.told.empty()) << scripted_.told.front();
    EXPECT_EQ(log->LineOf(log->topLevelItem(0)).reference, "AI000002");
    EXPECT_EQ(log->LineOf(log->topLevelItem(1)).reference, "AI000001");
    EXPECT_FALSE(PostedLog::IsQueued(log->topLevelItem(0)));
    Post("bol", "1", "2", "9");
    EXPECT_EQ(log->LineOf(log->topLevelItem(0)).reference, "AI000003");
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'BOLT'"), 16);
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 3);
}

// Lines the company refuses stay in the queue, out of the count of lines waiting; in Queued Lines
// the clerk mends one, which is posted at once, and drops the other, which leaves no trace.
TEST_F(DayLogTest, ARefusedQueuedLineIsMendedOrDropped) {
    {
        const std::filesystem::path data = AppPaths::FromEnvironment().data;
        std::filesystem::create_directories(data);
        auto queue = queue::LineQueue::Open(data / "queued-lines.db");
        ASSERT_TRUE(queue) << queue.error();
        for (const char* code : {"GHOST", "NOPE"}) {
            queue::QueuedLine line;
            line.company = first_.string();
            line.user = "MANAGER";
            line.stock_code = code;
            line.product = std::string(code) + " - Gone";
            line.quantity = "2.00";
            line.unit_cost = "1.00";
            line.sale_price = "3.00";
            ASSERT_TRUE(queue->Add(line));
        }
    }
    LoadWindow();
    ASSERT_EQ(Log()->topLevelItemCount(), 2);
    auto* status = window_->findChild<ui::StatusPanels*>();
    EXPECT_NE(status->Text(3).indexOf(QStringLiteral("2 lines waiting")), -1)
        << status->Text(3).toStdString();
    scripted_.Choose(QStringLiteral("mnuPostQueued")).Press(QMessageBox::Ok);
    OpenMenu();
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_NE(scripted_.told[0].find("The company refused 2 lines of the queue"), std::string::npos)
        << scripted_.told[0];
    scripted_.told.clear();
    EXPECT_EQ(status->Text(3).indexOf(QStringLiteral("waiting")), -1);

    scripted_.Choose(QStringLiteral("mnuQueuedLines"))
        .InDialog(Act<QDialog>([](QDialog& dialog) {
            auto* lines = dialog.findChild<QTreeWidget*>(QStringLiteral("lviQueued"));
            ASSERT_EQ(lines->topLevelItemCount(), 2);
            EXPECT_TRUE(lines->topLevelItem(0)->text(5).startsWith(QStringLiteral("Refused: ")));
            lines->setCurrentItem(lines->topLevelItem(0));
            dialog.findChild<QLineEdit*>(QStringLiteral("txtCode"))
                ->setText(QStringLiteral("bolt"));
            dialog.findChild<QLineEdit*>(QStringLiteral("txtQty"))->setText(QStringLiteral("4"));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdMend")),
                              Qt::LeftButton);
            EXPECT_EQ(lines->topLevelItem(0)->text(5), QStringLiteral("Waiting"));
            lines->setCurrentItem(lines->topLevelItem(1));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdDrop")),
                              Qt::LeftButton);
            EXPECT_EQ(lines->topLevelItemCount(), 1);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdClose")),
                              Qt::LeftButton);
        }))
        .Press(QMessageBox::Yes);  // drop it
    OpenMenu();
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_NE(scripted_.told[0].find("Drop the queued line 2.00 of NOPE - Gone?"),
              std::string::npos)
        << scripted_.told[0];
    scripted_.told.clear();
    auto* log = static_cast<PostedLog*>(Log());
    ASSERT_EQ(log->topLevelItemCount(), 1);
    EXPECT_EQ(log->LineOf(log->topLevelItem(0)).reference, "AI000001");
    EXPECT_EQ(log->topLevelItem(0)->text(0), QStringLiteral("4.00"));
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'BOLT'"), 14);
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 1);
}

// The log is the window's record since it opened: a sign-in as another user keeps its rows, and
// today's lines of the user come back only at a start.
TEST_F(DayLogTest, ASignInAsAnotherUserKeepsTheLogsRows) {
    {
        auto db = sdo::OpenCompany(first_, sdo::Access::Write);
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_TRUE(sdo::SetUserPassword(*db.value(), "CLERK", "").ok());
    }
    KeepTodaysLog("Y");
    LoadWindow();
    Post("bol", "3", "16.5", "12");
    auto sign_in = [this](const char* user) {
        scripted_.Choose(QStringLiteral("mnuUser"))
            .InDialog(Act<frmLogin>([user](frmLogin& dialog) {
                dialog.txtUsercode->setText(QString::fromUtf8(user));
                QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
            }));
        OpenMenu();
    };
    sign_in("clerk");
    EXPECT_EQ(Panel(2), QStringLiteral("CLERK Connected to Sage OK"));
    EXPECT_EQ(Panel(3), QStringLiteral("CLERK"));
    ASSERT_EQ(Log()->topLevelItemCount(), 1);
    window_->activateWindow();  // back from the dialog
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    Post("nut", "2", "5", "4");
    sign_in("manager");
    ASSERT_EQ(Log()->topLevelItemCount(), 2);
    EXPECT_EQ(Log()->topLevelItem(1)->text(1), QString::fromUtf8(kBoltText));

    // Started again as the clerk: the clerk's line of today alone.
    library_.values.Session.SageUserName = "CLERK";
    NewWindow();
    LoadWindow();
    ASSERT_EQ(Log()->topLevelItemCount(), 1);
    EXPECT_EQ(Log()->topLevelItem(0)->text(1), QStringLiteral("NUT - Nut"));
}

TEST_F(DayLogTest, SaveLogAsWritesTheCsvAndAsksBeforeReplacing) {
    LoadWindow();
    Post("bol", "3", "16.5", "12");
    Post("nut", "2", "5", "4");
    SelectRow(0);
    scripted_.Press(QMessageBox::Yes);
    QTest::keyClick(Log(), Qt::Key_Delete);
    const std::filesystem::path file = home_ / "day.csv";
    auto choose_file = [&] {
        scripted_.Choose(QStringLiteral("mnuSaveLog"))
            .InDialog(Act<QFileDialog>([&](QFileDialog& dialog) {
                EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
                dialog.selectFile(QString::fromStdString(file.string()));
                static_cast<QDialog&>(dialog).accept();  // its Save button
            }));
    };
    choose_file();
    OpenMenu();
    Result<std::string> text = ReadWholeFile(file);
    ASSERT_TRUE(text.ok());
    Result<std::vector<sdo::CsvRecord>> csv = sdo::ParseCsv(text.value());
    ASSERT_TRUE(csv.ok()) << csv.error();
    ASSERT_EQ(csv->size(), 4u);
    EXPECT_EQ(csv->at(0).fields,
              (std::vector<std::string>{"Date and time", "Reference", "Stock code", "Description",
                                        "Quantity", "Total cost", "Unit cost", "Sale price", "User",
                                        "Company", "Lot", "Expiry"}));
    std::vector<std::string> bolt = csv->at(3).fields;  // the oldest is last
    ASSERT_EQ(bolt.size(), 12u);
    EXPECT_EQ(bolt[0].size(), 19u) << bolt[0];
    EXPECT_EQ(
        std::vector<std::string>(bolt.begin() + 1, bolt.end()),
        (std::vector<std::string>{"AI000001", "BOLT", "Bolt, \"hex\" \xC3\xA9", "3.00", "16.50",
                                  "5.50", "12.00", "MANAGER", "Window Test Ltd", "", ""}));
    // The nut's line, and above it its reversal.
    std::vector<std::string> reversal = csv->at(1).fields;
    ASSERT_EQ(reversal.size(), 12u);
    EXPECT_EQ(reversal[0].size(), 19u) << reversal[0];
    EXPECT_EQ(std::vector<std::string>(reversal.begin() + 1, reversal.end()),
              (std::vector<std::string>{"AI000002", "NUT", "Reversal of AI000002", "-2.00", "-5.00",
                                        "2.50", "", "MANAGER", "Window Test Ltd", "", ""}));
    EXPECT_EQ(csv->at(2).fields.at(1), "AI000002");
    EXPECT_EQ(csv->at(2).fields.at(4), "2.00");

    // The file is there: replaced only when the user says so.
    ASSERT_TRUE(WriteWholeFile(file, "mine").ok());
    choose_file();
    scripted_.Press(QMessageBox::No);
    OpenMenu();
    EXPECT_EQ(ReadWholeFile(file).value(), "mine");
    choose_file();
    scripted_.Press(QMessageBox::Yes);
    OpenMenu();
    EXPECT_EQ(ReadWholeFile(file).value(), text.value());
}

TEST_F(DayLogTest, PrintLogPrintsToAPdf) {
    LoadWindow();
    Post("bol", "3", "16.5", "12");
    const std::filesystem::path pdf = home_ / "log.pdf";
    scripted_.Choose(QStringLiteral("mnuPrintLog")).InDialog([&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf.string()));
        return int(QDialog::Accepted);
    });
    OpenMenu();
    Result<std::string> bytes = ReadWholeFile(pdf);
    ASSERT_TRUE(bytes.ok());
    EXPECT_GT(bytes->size(), 1000u);
    EXPECT_EQ(bytes->substr(0, 5), "%PDF-");

    // Cancelled: nothing printed.
    std::filesystem::remove(pdf);
    scripted_.Choose(QStringLiteral("mnuPrintLog")).InDialog(ovrin::testing::Rejected);
    OpenMenu();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Labels for what was received: one for each unit on a roll, through the print dialog; the next
// print starts from the same choices.
TEST_F(DayLogTest, PrintLabelsPrintsTheChosenLabelsAndRemembersTheChoice) {
    ASSERT_TRUE(sdo::AddBarcode(first_, "BOLT", "5012345678900").ok());
    LoadWindow();
    Post("bol", "3", "16.5", "12");
    Post("nut", "2", "5", "3");
    const std::filesystem::path pdf = home_ / "labels.pdf";
    auto to_pdf = [&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf.string()));
        return int(QDialog::Accepted);
    };
    scripted_.Choose(QStringLiteral("mnuPrintLabels"))
        .InDialog([&](QDialog& dialog) {
            auto* count = dialog.findChild<QComboBox*>(QStringLiteral("cboLabelCount"));
            auto* stock = dialog.findChild<QComboBox*>(QStringLiteral("cboLabelStock"));
            EXPECT_TRUE(count && stock);
            if (!count || !stock) return int(QDialog::Rejected);
            count->setCurrentIndex(count->findData(QStringLiteral("unit")));
            stock->setCurrentIndex(stock->findData(QStringLiteral("roll-62")));
            return int(QDialog::Accepted);
        })
        .InDialog(to_pdf);
    OpenMenu();
    Result<std::string> bytes = ReadWholeFile(pdf);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes->substr(0, 5), "%PDF-");
    EXPECT_NE(bytes->find("/Count 5"), std::string::npos);  // 3 bolts and 2 nuts

    std::filesystem::remove(pdf);
    scripted_.Choose(QStringLiteral("mnuPrintLabels")).InDialog([&](QDialog& dialog) {
        auto* count = dialog.findChild<QComboBox*>(QStringLiteral("cboLabelCount"));
        auto* stock = dialog.findChild<QComboBox*>(QStringLiteral("cboLabelStock"));
        EXPECT_EQ(count->currentData().toString(), QStringLiteral("unit"));
        EXPECT_EQ(stock->currentData().toString(), QStringLiteral("roll-62"));
        return int(QDialog::Rejected);
    });
    OpenMenu();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace ovrin
