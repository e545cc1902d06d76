/*
 * Tests the main window through the shared MainWindowTest fixture: the caption, the status panels
 * and the entry row after loading, the update bulbs, pointer handling around the drop-down list
 * and the context menu, and menu actions that change the data path or the user or open the about
 * dialog. Scripted menu choices and dialog actions (Choose, InDialog, Act) stand in for the user.
 * Opened counts the dialogs shown and program_ended_ counts program exits. Some tests build the
 * window with a VersionCheck whose start and run hooks replace the real check. frmMain::Busy marks
 * a scope in which GetRssExit updates the bulbs without opening the about dialog.
 */
#include "app/frm_main.h"

#include "main_window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "dialogs/frm_about.h"
#include "dialogs/frm_login.h"
#include "dialogs/frm_path.h"
#include "platform/sdo/company_file.h"
#include "platform/ui/status_panels.h"
#include "program_info.h"
#include "support/company_identity.h"
#include "support/library.h"
#include "support/library_startup.h"
#include "support/settings_io.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

using ovrin::testing::Accepted;
using ovrin::testing::Act;
using ovrin::testing::MainWindowTest;
using ovrin::testing::Rejected;

// Loading sets the caption to the company name, the caption tooltip to the full data path, and
// panels 2 and 3 to the connection result.
TEST_F(MainWindowTest, LoadShowsCaptionEntryRowAndConnection) {
    LoadWindow();
    EXPECT_EQ(window_->windowTitle(),
              QStringLiteral("Ovrin Torvadin Adjustments In v1.4.12 - Window Test Ltd"));
    EXPECT_EQ(Caption(0)->toolTip(), QString::fromStdString(first_.string()));
    EXPECT_EQ(Panel(3), QStringLiteral("MANAGER"));
    EXPECT_EQ(PanelTip(3), QStringLiteral("MANAGER Connected to Sage OK"));
    EXPECT_EQ(PanelTip(2),
              QStringLiteral("v31.0.378.0 - ") + QString::fromStdString(first_.string()));
    EXPECT_TRUE(window_->Loaded());
    // After loading, the session's connected flag is false again, even though panel 3 reported a
    // good connection.
    EXPECT_FALSE(library_.values.Session.SageConnected);
    // No product picked: the entry row is reset and disabled.
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("1.00"));
    EXPECT_FALSE(Box("txtQty")->isEnabled());
    EXPECT_FALSE(Box("txtSP")->isEnabled());
    EXPECT_FALSE(Button("cmdLoad")->isEnabled());
    EXPECT_FALSE(Child<QAction>("mnuRefresh")->isVisible());
    // The drop-down list sits directly below the search box, in window coordinates.
    QPoint box = Box("txtProd")->mapTo(window_.get(), QPoint(0, 0));
    EXPECT_EQ(List()->pos(), box + QPoint(0, Box("txtProd")->height()));
    EXPECT_EQ(Log()->columnCount(), 5);
    EXPECT_EQ(Log()->headerItem()->text(1), QStringLiteral("Product"));
    // Closing the window clears Loaded.
    window_->close();
    EXPECT_FALSE(window_->Loaded());
}

// The session password does not open the password-protected company. Panel 3 is left empty and
// only its tooltip reports the failure.
TEST_F(MainWindowTest, FailedConnectionShowsInTheStatusBar) {
    library_.values.Session.SagePassword = "not the password";
    MakeCompany(home_ / "Locked", "Locked Ltd", "secret");
    library_.values.Session.SageDataPath = (home_ / "Locked").string();
    LoadWindow();
    EXPECT_EQ(Panel(3), QString());
    EXPECT_EQ(PanelTip(3), QStringLiteral("MANAGER Failed to Connect to Sage"));
}

TEST_F(MainWindowTest, BulbStates) {
    // With the start-up check off and a version text already known, loading lights the yellow bulb
    // at once. The red bulb shares the yellow bulb's x position.
    library_.values.UpdateCheckOnStart = false;
    library_.values.NewVersionText = "1.5.3";
    LoadWindow();
    EXPECT_TRUE(Child<QLabel>("picBulbY")->isVisible());
    EXPECT_FALSE(Child<QLabel>("picBulbR")->isVisible());
    EXPECT_EQ(
        Child<QLabel>("picBulbY")->toolTip(),
        QStringLiteral("A program update to 1.5.3 is available - Click the Bulb for details"));
    EXPECT_EQ(Child<QLabel>("picBulbR")->x(), Child<QLabel>("picBulbY")->x());

    // A report with false keeps the bulb that is already lit.
    window_->GetRssExit(false);  // the yellow bulb keeps its state
    EXPECT_TRUE(Child<QLabel>("picBulbY")->isVisible());
    {
        frmMain::Busy busy(*window_, false);
        window_->GetRssExit(true);
        EXPECT_EQ(Opened("frmAbout"), 0);  // busy: no dialog opens by itself
    }
    library_.values.NewVersionText = "1.6.0";
    // When not busy, a report with true opens the about dialog and rewrites the tooltip with the
    // new version text.
    scripted_.InDialog(Accepted);
    window_->GetRssExit(true);
    EXPECT_EQ(Opened("frmAbout"), 1);
    EXPECT_TRUE(Child<QLabel>("picBulbY")->toolTip().contains(QStringLiteral("1.6.0")));

    // A click on the yellow bulb checks again, then offers the about dialog.
    library_.values.OfferAboutAfterUpdate = true;
    // With OfferAboutAfterUpdate set, clicking the yellow bulb runs the check again and then opens
    // the about dialog. Afterwards the red bulb is hidden and the window is no longer busy.
    scripted_.InDialog(Accepted);
    QTest::mouseClick(Child<QLabel>("picBulbY"), Qt::LeftButton);
    EXPECT_EQ(Opened("frmAbout"), 2);
    EXPECT_FALSE(Child<QLabel>("picBulbR")->isVisible());
    EXPECT_FALSE(window_->IsBusy());
}

// What a tool tip shows: rich text as rendered, anything else as written.
QString ShownToolTip(const QString& tip) {
    // mightBeRichText is a heuristic. Text it does not take for markup is shown as written.
    if (!Qt::mightBeRichText(tip)) return tip;
    // Rendering the HTML and taking the plain text gives what a rich-text tooltip displays.
    // Comparing that rendered text shows whether any tags were read as markup.
    QTextDocument rendered;
    rendered.setHtml(tip);
    return rendered.toPlainText();
}

// Start-up as the program runs it, with the company and its options ready and no dialog needed.
class NoStartupDialogs : public StartupDialogs {
  public:
    bool ChooseDataPath(SageSession&) override { return false; }
    bool Login(SageSession&) override { return false; }
    bool AgreeToLicence() override { return true; }
    void ShowOptions() override {}
};

TEST_F(MainWindowTest, RememberedUpdateLightsTheBulbWithTheVersionCheckOff) {
    SaveOptionsFor(first_);
    ASSERT_TRUE(
        library_.store.Save("Ovrin AI", kProgramSection, kDataPathKey, first_.string()).ok());
    ASSERT_TRUE(
        library_.store.Save(kSharedAppName, registry::kGlobalSection, "NoInternet", "Y").ok());
    const std::string running = std::to_string(kVersionMajor) + "." +
                                std::to_string(kVersionMinor) + "." +
                                std::to_string(kVersionRevision);
    const std::string newer =
        std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor + 1) + ".0";
    struct Case {
        std::string remembered;
        bool bulb;
    };
    for (const Case& c : {Case{newer, true}, Case{running + ".0", false}}) {
        SCOPED_TRACE(c.remembered);
        ASSERT_TRUE(
            library_.store.Save("Ovrin AI", kProgramSection, kNewVersionKey, c.remembered).ok());
        library_.values.UpdateCheckOnStart = true;  // as Main asks; the switch turns it off
        library_.values.NewVersionText.clear();
        NoStartupDialogs dialogs;
        bool loaded = false;
        // LibraryStartup creates the window through this callback, so the bulb checks run inside
        // it. loaded then proves the callback was actually called.
        LibraryStartup(library_, dialogs, [&] {
            NewWindow();
            LoadWindow();
            loaded = true;
            EXPECT_FALSE(Child<QLabel>("picBulbR")->isVisible());
            EXPECT_EQ(Child<QLabel>("picBulbY")->isVisible(), c.bulb);
            if (c.bulb) {
                EXPECT_EQ(
                    Child<QLabel>("picBulbY")->toolTip().toStdString(),
                    "A program update to " + newer + " is available - Click the Bulb for details");
            }
        });
        EXPECT_TRUE(loaded);
        // Start-up told the user nothing; front() is read only when the list is not empty.
        EXPECT_TRUE(scripted_.told.empty()) << scripted_.told.front();
        // The remembered key is kept only for the newer version. The equal version is removed, so
        // Get returns kNotFound.
        EXPECT_EQ(library_.store.Get("Ovrin AI", kProgramSection, kNewVersionKey).value(),
                  c.bulb ? newer : std::string(registry::kNotFound));
    }
}

// The version text contains markup. After rendering, the tooltip must still show the whole text
// character for character, both when the window loads and when a report rebuilds it.
TEST_F(MainWindowTest, UpdateToolTipShowsTheVersionTextAsWritten) {
    const std::string hostile = "9.9.9 <a href=\"https://evil.example\"><b>Now</b></a>";
    const QString expected = QString::fromStdString("A program update to " + hostile +
                                                    " is available - Click the Bulb for details");
    library_.values.UpdateCheckOnStart = false;
    library_.values.NewVersionText = hostile;
    LoadWindow();
    ASSERT_TRUE(Child<QLabel>("picBulbY")->isVisible());
    EXPECT_EQ(ShownToolTip(Child<QLabel>("picBulbY")->toolTip()), expected);
    frmMain::Busy busy(*window_, false);  // no about dialog from the report
    // Clearing the tooltip first proves that GetRssExit writes it again, rather than leaving the
    // one set at load.
    Child<QLabel>("picBulbY")->setToolTip(QString());
    window_->GetRssExit(true);
    EXPECT_EQ(ShownToolTip(Child<QLabel>("picBulbY")->toolTip()), expected);
}

TEST_F(MainWindowTest, VersionCheckRunningShowsTheRedBulb) {
    frmMain::VersionCheck check;
    int started = 0;
    // The start hook replaces the real check and only counts calls, so the check stays running and
    // the red bulb stays lit.
    check.start = [&](frmMain&) { ++started; };
    NewWindow(check);
    library_.values.UpdateCheckOnStart = true;
    LoadWindow();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(Child<QLabel>("picBulbR")->isVisible());
    EXPECT_FALSE(Child<QLabel>("picBulbY")->isVisible());
    // A report with false and no version text leaves both bulbs hidden.
    window_->GetRssExit(false);
    EXPECT_FALSE(Child<QLabel>("picBulbR")->isVisible());
    EXPECT_FALSE(Child<QLabel>("picBulbY")->isVisible());
}

TEST_F(MainWindowTest, PointerHandlingClosesTheListAndOpensTheMenuOnTheRightButton) {
    LoadWindow();
    auto open_list = [this] {
        List()->show();
        Box("txtProd")->setText(QStringLiteral("ABC"));
    };
    open_list();
    // A left click on the window body closes the list and keeps the search text, without opening a
    // menu.
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 200));
    EXPECT_FALSE(List()->isVisible());
    EXPECT_EQ(Box("txtProd")->text(), QStringLiteral("ABC"));
    EXPECT_EQ(scripted_.menus, 0);

    open_list();
    // An empty choice closes the menu without running any item.
    scripted_.Choose(QString());
    // A right click on the log closes the list, empties the search box and opens the menu.
    QTest::mouseClick(Log()->viewport(), Qt::RightButton);
    EXPECT_FALSE(List()->isVisible());
    EXPECT_EQ(Box("txtProd")->text(), QString());
    EXPECT_EQ(scripted_.menus, 1);
    scripted_.Choose(QString());  // the move with the right button held

    struct Move {
        Qt::MouseButtons held;
        int menus;
    };
    // Each move over the button area closes the list. Only the first move, with the right button
    // held, opens a menu, taking the count to 2. The later moves leave it at 2.
    for (Move move : {Move{Qt::RightButton, 2}, Move{Qt::RightButton | Qt::LeftButton, 2},
                      Move{Qt::NoButton, 2}}) {
        open_list();
        // The buttons held during the move go in the buttons argument; the event's own button is
        // NoButton.
        QMouseEvent event(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, move.held,
                          Qt::NoModifier);
        QApplication::sendEvent(Child("picButtons"), &event);
        EXPECT_FALSE(List()->isVisible());
        EXPECT_EQ(scripted_.menus, move.menus) << int(move.held);
    }

    open_list();
    QMouseEvent over_label(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
    // A plain move over a caption label also closes the list.
    QApplication::sendEvent(Caption(1), &over_label);
    EXPECT_FALSE(List()->isVisible());

    // While busy, a right click on a status panel still closes the list but keeps the text and
    // opens no menu.
    frmMain::Busy busy(*window_, false);
    open_list();
    QTest::mouseClick(Status()->Panel(2), Qt::RightButton);
    EXPECT_FALSE(List()->isVisible());
    EXPECT_EQ(Box("txtProd")->text(), QStringLiteral("ABC"));
    EXPECT_EQ(scripted_.menus, 2);
}

// The menu button empties the search box before the menu opens. Choosing the about item then shows
// the about dialog once.
TEST_F(MainWindowTest, MenuButtonEmptiesTheSearchAndOpensTheMenu) {
    LoadWindow();
    Box("txtProd")->setText(QStringLiteral("WID"));
    scripted_.Choose(QStringLiteral("mnuAbout")).InDialog(Accepted);
    QTest::mouseClick(Button("cmdMenu"), Qt::LeftButton);
    EXPECT_EQ(Box("txtProd")->text(), QString());
    EXPECT_EQ(scripted_.menus, 1);
    EXPECT_EQ(Opened("frmAbout"), 1);
}

TEST_F(MainWindowTest, DataPathChangedUnchangedAndCancelled) {
    // Options are saved for the second company, so switching to it later opens no options dialog.
    SaveOptionsFor(second_);
    LoadWindow();
    // One posted row in the log shows whether a path change clears it.
    AddPostedRow();

    // Cancelled: nothing but the status refresh.
    scripted_.Choose(QStringLiteral("mnuPath")).InDialog(Act<frmPath>([](frmPath& dialog) {
        QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    }));
    // Cancelling leaves the path and the log as they were, and panel 2 goes back to the connection
    // status.
    OpenMenu();
    EXPECT_EQ(library_.values.Session.SageDataPath, first_.string());
    EXPECT_EQ(Log()->topLevelItemCount(), 1);
    EXPECT_EQ(Panel(2), QStringLiteral("MANAGER Connected to Sage OK"));

    // Confirmed with the same path: no clearing, no reload.
    scripted_.Choose(QStringLiteral("mnuPath")).InDialog(Act<frmPath>([](frmPath& dialog) {
        QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    }));
    OpenMenu();
    EXPECT_EQ(Log()->topLevelItemCount(), 1);
    EXPECT_EQ(Opened("frmOptions"), 0);

    // Another company: the log is emptied, its options load and the caption follows.
    scripted_.Choose(QStringLiteral("mnuPath")).InDialog(Act<frmPath>([this](frmPath& dialog) {
        dialog.txtPath->setText(QString::fromStdString(second_.string()));
        EXPECT_EQ(dialog.txtCompany->text(), QStringLiteral("Second Company Ltd"));
        QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    }));
    // Switching to another company empties the log and moves the caption, its tooltip and the
    // cache tag to the new path.
    OpenMenu();
    EXPECT_EQ(library_.values.Session.SageDataPath, second_.string());
    EXPECT_EQ(Log()->topLevelItemCount(), 0);
    EXPECT_EQ(Opened("frmOptions"), 0);
    EXPECT_EQ(program_ended_, 0);
    EXPECT_EQ(window_->windowTitle(),
              QStringLiteral("Ovrin Torvadin Adjustments In v1.4.12 - Second Company Ltd"));
    EXPECT_EQ(Caption(0)->toolTip(), QString::fromStdString(second_.string()));
    EXPECT_EQ(library_.values.CacheTag, CacheTag(second_.string()));
    EXPECT_EQ(Panel(2), QStringLiteral("MANAGER Connected to Sage OK"));
}

// The options dialog saves its defaults when it first opens, so even a cancelled first opening
// leaves options the company then opens with.
TEST_F(MainWindowTest, CompanyWithoutOptionsOpensTheOptionsFirst) {
    // The second company has no saved options here, so switching to it opens the options dialog.
    // Rejecting that dialog still leaves CacheSelectionField at "None", and the program does not
    // end.
    LoadWindow();
    scripted_.Choose(QStringLiteral("mnuPath")).InDialog(Act<frmPath>([this](frmPath& dialog) {
        dialog.txtPath->setText(QString::fromStdString(second_.string()));
        QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    }));
    scripted_.InDialog(Rejected);
    OpenMenu();
    EXPECT_EQ(Opened("frmOptions"), 1);
    EXPECT_EQ(program_ended_, 0);
    EXPECT_EQ(library_.values.Settings[SettingItem::CacheSelectionField], "None");
    EXPECT_EQ(library_.values.Session.SageDataPath, second_.string());
}

TEST_F(MainWindowTest, UserChangedWithAWrongPasswordEmptiesTheLog) {
    LoadWindow();
    AddPostedRow();
    // A failed sign-in empties the log and clears panel 3. The session keeps the password as
    // typed.
    scripted_.Choose(QStringLiteral("mnuUser")).InDialog(Act<frmLogin>([](frmLogin& dialog) {
        dialog.txtUsercode->setText(QStringLiteral("manager"));
        dialog.txtPassword->setText(QStringLiteral("wrong"));
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    }));
    OpenMenu();
    EXPECT_EQ(Log()->topLevelItemCount(), 0);
    EXPECT_EQ(Panel(2), QStringLiteral("MANAGER Failed to Connect to Sage"));
    EXPECT_EQ(Panel(3), QString());
    EXPECT_TRUE(library_.values.Session.SagePassword == "wrong");

    // Signing in properly again; the log stays as it is.
    AddPostedRow();
    // Only the user code is typed this time. The sign-in succeeds and keeps the row added just
    // before.
    scripted_.Choose(QStringLiteral("mnuUser")).InDialog(Act<frmLogin>([](frmLogin& dialog) {
        dialog.txtUsercode->setText(QStringLiteral("manager"));
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    }));
    OpenMenu();
    EXPECT_EQ(Log()->topLevelItemCount(), 1);
    EXPECT_EQ(Panel(2), QStringLiteral("MANAGER Connected to Sage OK"));
    EXPECT_EQ(Panel(3), QStringLiteral("MANAGER"));  // the company's name for the user
}

// "Update Now" in a version check, run from the about dialog or from the yellow bulb, ends the
// program when the about dialog closes; a check without it ends nothing.
TEST_F(MainWindowTest, UpdateNowInAVersionCheckEndsTheProgramAsTheAboutDialogCloses) {
    // Captured by reference, so changing it between runs changes what the check hook returns.
    bool update_now = false;  // what the user chooses in the check
    frmMain::VersionCheck check;
    // The run hook stands in for the version check. Returning true means the user chose "Update
    // Now".
    check.run = [&](QWidget&, std::function<void(bool)>) { return update_now; };
    // Starts the check from the about dialog, then closes the dialog; the program may end only as
    // it closes.
    auto about_checking = Act<frmAbout>([](frmAbout& about) {
        QTest::mouseClick(about.cmdWebUpdate, Qt::LeftButton);
        QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    });
    NewWindow(check);
    LoadWindow();
    scripted_.Choose(QStringLiteral("mnuAbout")).InDialog(about_checking);
    OpenMenu();
    EXPECT_EQ(program_ended_, 0);
    EXPECT_TRUE(window_->Loaded());

    // Now the check returns true. Closing the about dialog ends the program once and unloads the
    // window.
    update_now = true;
    scripted_.Choose(QStringLiteral("mnuAbout")).InDialog(about_checking);
    OpenMenu();
    EXPECT_EQ(Opened("frmAbout"), 2);
    EXPECT_EQ(program_ended_, 1);
    EXPECT_FALSE(window_->Loaded());

    // From the bulb: the about dialog the check offers afterwards closes the program.
    program_ended_ = 0;
    // A fresh window, since the previous one unloaded when the program ended.
    NewWindow(check);
    LoadWindow();
    {
        frmMain::Busy busy(*window_, false);
        window_->GetRssExit(true);  // lights the bulb without opening the about dialog
    }
    library_.values.OfferAboutAfterUpdate = true;
    scripted_.InDialog(Accepted);
    // The bulb click runs the check, which returns true. Accepting the about dialog offered
    // afterwards ends the program.
    QTest::mouseClick(Child<QLabel>("picBulbY"), Qt::LeftButton);
    EXPECT_EQ(Opened("frmAbout"), 3);
    EXPECT_EQ(program_ended_, 1);
}

}  // namespace
}  // namespace ovrin
