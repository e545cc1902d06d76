// Every dialog from the keyboard alone: Tab reaches each control, Enter presses the default
// button, Escape cancels or closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <set>

#include "every_dialog.h"
#include "support/settings_io.h"
#include "test_support/scripted_prompts.h"

namespace ovrin {

// Takes the links the desktop would be asked to open, so that none opens.
class UrlCatcher : public QObject {
    Q_OBJECT
  public slots:
    // Registered as the handler for each scheme in kSchemes, so QDesktopServices::openUrl lands
    // here instead of reaching the desktop.
    void Open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }

  public:
    // Every address a key press tried to open; the fixture's destructor expects it to be empty.
    std::vector<std::string> urls;
};

namespace {

// The schemes the dialogs' links use; each one is taken over for the length of one test.
constexpr const char* kSchemes[] = {"http", "https", "mailto"};

// Joins object names in set order. The sets are ordered by pointer, so two sets holding the same
// widgets give the same string, and a mismatch prints readable names.
std::string Names(const std::set<QWidget*>& widgets) {
    std::string names;
    for (QWidget* widget : widgets)
        names += widget->objectName().toStdString() + " ";
    return names;
}

// The controls a user can Tab to: shown, enabled, taking the focus from Tab, not part of
// another such control.
std::set<QWidget*> TabStops(QWidget& window) {
    std::set<QWidget*> stops;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        // A widget inside a tab-focusable ancestor is reached through that ancestor, so only the
        // outermost such control counts as a stop.
        bool part = false;
        for (QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            part = part || (up->focusPolicy() & Qt::TabFocus);
        if (!part) stops.insert(widget);
    }
    return stops;
}

bool ShowActive(QDialog& dialog) {
    // Activation is asked for explicitly, because the focus, Tab and Enter checks need the active
    // window.
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

QPushButton* DefaultButton(QDialog& dialog) {
    // The first push button marked as default, or nullptr when there is none.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isDefault()) return button;
    }
    return nullptr;
}

class KeyboardTest : public ovrin::testing::ScriptedLibraryTest {
  protected:
    KeyboardTest() {
        // Points the session's data path into the temporary home, so dialogs that read it get a
        // path there.
        library_.values.Session.SageDataPath = (home_ / "Accdata").string();
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromUtf8(scheme), &links_, "Open");
    }
    // Runs after each test body, so a link opened by any key in any dialog fails that test.
    ~KeyboardTest() override {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromUtf8(scheme));
        EXPECT_EQ(links_.urls, std::vector<std::string>{}) << "a key opened a link";
    }

    UrlCatcher links_;
};

TEST_F(KeyboardTest, TabReachesEveryControlAndComesBack) {
    for (const auto& [name, make] : ovrin::testing::EveryDialog(library_, scripted_)) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog = make();
        ASSERT_TRUE(ShowActive(*dialog));
        std::set<QWidget*> stops = TabStops(*dialog);
        if (stops.empty()) continue;  // the busy notice only shows a text
        QWidget* first = QApplication::focusWidget();
        ASSERT_NE(first, nullptr);
        std::set<QWidget*> reached{first};
        // With N stops, N Tabs from the first focus must visit every stop once and land on the
        // first again. Since reached starts with that widget, it must end equal to stops.
        for (std::size_t i = 0; i < stops.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        EXPECT_EQ(QApplication::focusWidget(), first) << "Tab did not come round again";
        EXPECT_EQ(Names(reached), Names(stops));
        // Shift+Tab goes back the same way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), first);
    }
}

// Enter where the dialog opens presses its default button; Escape closes it as Cancel does.
TEST_F(KeyboardTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    struct Case {
        std::string dialog;
        const char* default_button;
    };
    // Dialog names as EveryDialog lists them, each with the object name its default button must
    // have; the login and about dialogs spell it cmdOK.
    const std::vector<Case> cases = {
        {"frmPath", "cmdOk"},
        {"frmLogin", "cmdOK"},
        {"frmGlobal", "cmdOk"},
        {"frmAbout", "cmdOK"},
        {"frmHelp help", "cmdExit"},
        {"frmHelp eula", "cmdExit"},
        {"frmHelp agreement", "cmdExit"},
        {"frmGetRss", "cmdExit"},
        {"frmOptions", "cmdOk"},
    };
    auto dialogs = ovrin::testing::EveryDialog(library_, scripted_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        auto maker = std::find_if(dialogs.begin(), dialogs.end(),
                                  [&](const auto& d) { return d.name == c.dialog; });
        ASSERT_NE(maker, dialogs.end());

        std::unique_ptr<QDialog> dialog = maker->make();
        ASSERT_TRUE(ShowActive(*dialog));
        QPushButton* button = DefaultButton(*dialog);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName().toStdString(), c.default_button);
        QSignalSpy pressed(button, &QPushButton::clicked);
        // The data path dialog's OK finds no company in the empty path and says so.
        if (c.dialog == "frmPath") scripted_.Press(QMessageBox::Ok);
        // Return goes to whichever widget holds the focus on opening, and that widget must pass it
        // on to the default button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(pressed.count(), 1);

        // A fresh dialog is made, since the first may have closed on Enter.
        dialog = maker->make();
        ASSERT_TRUE(ShowActive(*dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        // Escape must close the dialog with the Rejected result, the same as Cancel.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}

TEST_F(KeyboardTest, EscapeInTheLoginIsCancel) {
    library_.values.Session.LoginCancelled = false;
    frmLogin login(library_.values.Session);
    ASSERT_TRUE(ShowActive(login));
    login.txtUsercode->setText(QStringLiteral("MANAGER"));
    login.txtPassword->setText(QStringLiteral("secret"));
    // Escape in the password box cancels the login and clears the typed password.
    QTest::keyClick(login.txtPassword, Qt::Key_Escape);
    EXPECT_TRUE(library_.values.Session.LoginCancelled);
    EXPECT_TRUE(login.txtPassword->text().isEmpty());
}

TEST_F(KeyboardTest, EscapeInTheVersionCheckReportsNoUpdate) {
    std::vector<bool> reports;
    frmGetRss check(library_.Program(), library_.values.NewVersionText, library_.prompts,
                    [&](bool found) { reports.push_back(found); });
    ASSERT_TRUE(ShowActive(check));
    // Escape counts as exactly one report of no update.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(reports, std::vector<bool>{false});
}

// In the data path dialog Enter on a quick access row opens that company.
TEST_F(KeyboardTest, EnterOnAQuickAccessRowTakesItsPath) {
    std::string company = (home_ / "Elsewhere").string();
    // One quick access row points at a folder that does not exist, so OK finds no company there.
    ASSERT_TRUE(SaveQuickAccessList(library_.store, {{"Elsewhere Ltd", company}}).ok());
    frmPath path(library_.installation, library_.Program(), library_.values.Session,
                 library_.prompts, scripted_);
    ASSERT_TRUE(ShowActive(path));
    path.lviMain->setFocus();
    // Down moves onto the only row before Return takes it.
    QTest::keyClick(path.lviMain, Qt::Key_Down);
    scripted_.Press(QMessageBox::Ok);  // no company there: OK says so and stays open
    QTest::keyClick(path.lviMain, Qt::Key_Return);
    EXPECT_EQ(path.txtPath->text().toStdString(), company);
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_NE(scripted_.told[0].find(company), std::string::npos) << scripted_.told[0];
}

}  // namespace
}  // namespace ovrin

#include "keyboard_test.moc"
