// The main window as a user's hands find it: the mouse, the keyboard, focus and the clipboard.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <functional>

#include "app/module1.h"
#include "dialogs/frm_login.h"
#include "support/company_connection.h"

#include "main_window_fixture.h"
#include "platform/ui/up_down.h"
#include "test_support/text_fits.h"

namespace ovrin {
namespace {

class UserHandsTest : public ovrin::testing::MainWindowTest {
  protected:
    void SetUp() override {
        std::vector<sdo::ProductRow> rows;
        for (const char* code : {"ABC100", "ABC200", "XYZ900"}) {
            sdo::ProductRow row;
            row.stock_code = code;
            row.description = "Thing";
            row.sales_price = 2;
            row.last_purchase_price = 1;
            rows.push_back(row);
        }
        ASSERT_TRUE(sdo::AddProducts(first_, rows).ok());
        SaveOptions("3", "N", "N");
        LoadWindow();
        Box("txtProd")->setFocus();
    }
    void Pick() {
        QTest::keyClicks(Box("txtProd"), QStringLiteral("xyz"));  // one match: picked
        ASSERT_TRUE(Picked());
        QCoreApplication::processEvents();  // the quantity box selects its text once focused
    }
    void OpenList() {
        Box("txtProd")->clear();
        QTest::keyClicks(Box("txtProd"), QStringLiteral("abc"));
        ASSERT_TRUE(List()->isVisible());
    }
};

TEST_F(UserHandsTest, TypingInsideANumberKeepsTheCaretWhereTheHandPutIt) {
    Pick();
    QTest::keyClicks(Box("txtQty"), QStringLiteral("150"));
    QTest::keyClick(Box("txtQty"), Qt::Key_Home);
    QTest::keyClicks(Box("txtQty"), QStringLiteral("25"));
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("25150"));
    QTest::keyClick(Box("txtQty"), Qt::Key_Z, Qt::ControlModifier);  // undo still works
    EXPECT_NE(Box("txtQty")->text(), QStringLiteral("25150"));
}

// Which controls open the pop-up menu on a right-click, exactly once, and which keep their own
// mouse handling or have none.
TEST_F(UserHandsTest, RightClickOpensTheMenuOnlyWhereTheWindowHandlesIt) {
    Pick();
    Box("txtTotal")->setText(QStringLiteral("5"));
    Box("txtSP")->setText(QStringLiteral("6"));
    struct Case {
        const char* name;
        QWidget* widget;
        int menus;
    };
    const Case cases[] = {
        {"cmdLoad", Button("cmdLoad"), 1},
        {"cmdExit", Button("cmdExit"), 1},
        {"txtTotal", Box("txtTotal"), 1},
        {"txtSP", Box("txtSP"), 1},
        {"lviMain", Log()->viewport(), 1},
        {"lviMain's column header", Log()->header()->viewport(), 1},
        {"StatusBar panel 1", Status()->Panel(1), 1},
        {"StatusBar panel 2", Status()->Panel(2), 1},
        {"StatusBar panel 3", Status()->Panel(3), 1},
        {"ProgressBar", Child<QProgressBar>("ProgressBar"), 1},
        {"txtProd", Box("txtProd"), 0},
        {"txtQty", Box("txtQty"), 0},
        {"updQty", Child("updQty"), 0},
        {"cmdMenu (none)", Button("cmdMenu"), 0},
        {"cmdRefresh (none)", Button("cmdRefresh"), 0},
        {"lblUnit (moves only)", Child<QLabel>("lblUnit"), 0},
        {"a caption (moves only)", Caption(1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int before = scripted_.menus;
        if (c.menus) scripted_.Choose(QString());
        QTest::mouseClick(c.widget, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_EQ(scripted_.menus - before, c.menus);
        scripted_.Verify();
    }
}

// The status bar's panels answer a release only: moving over one with the right button held
// opens nothing, as moving over a caption does.
TEST_F(UserHandsTest, StatusPanelsIgnoreTheMouseMoving) {
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Status()->Panel(2), &move);
    EXPECT_EQ(scripted_.menus, 0);
    scripted_.Choose(QString());
    QApplication::sendEvent(Caption(1), &move);
    EXPECT_EQ(scripted_.menus, 1);
}

TEST_F(UserHandsTest, TheListAnswersTheLeftButtonOnlyAndTheSearchBoxKeepsItOpen) {
    OpenList();
    QRect second = List()->visualRect(List()->model()->index(1, 0));
    QTest::mouseClick(List()->viewport(), Qt::RightButton, Qt::NoModifier, second.center());
    EXPECT_FALSE(Picked());
    EXPECT_TRUE(List()->isVisible());
    QTest::mouseClick(Box("txtProd"), Qt::LeftButton);
    EXPECT_TRUE(List()->isVisible());
    // The bulb answers the left button only.
    library_.values.NewVersionText = "9.9.9";
    window_->GetRssExit(false);
    Child<QLabel>("picBulbY")->show();
    QTest::mouseClick(Child<QLabel>("picBulbY"), Qt::RightButton);
    EXPECT_TRUE(Child<QLabel>("picBulbY")->isVisible());
}

TEST_F(UserHandsTest, LeavingTheWindowOrOpeningAPopUpDoesNotNormalise) {
    Pick();
    Box("txtTotal")->setFocus();
    Box("txtTotal")->setText(QStringLiteral("5"));
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(Box("txtTotal"), &out);
        EXPECT_EQ(Box("txtTotal")->text(), QStringLiteral("5"));
    }
    QTest::keyClick(Box("txtTotal"), Qt::Key_Tab);  // a real move inside the window
    EXPECT_EQ(Box("txtTotal")->text(), QStringLiteral("5.00"));
}

TEST_F(UserHandsTest, DroppedTextIsFilteredAsAPasteIs) {
    Pick();
    QMimeData data;
    data.setText(QStringLiteral("12 kg, 3.5"));
    QLineEdit* box = Box("txtTotal");
    // A drag as the platform delivers it: it enters, moves, then drops.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDragMoveEvent move(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    EXPECT_EQ(box->text(), QStringLiteral("123.5"));
    if (QGuiApplication::clipboard()->supportsSelection()) {
        QGuiApplication::clipboard()->setText(QStringLiteral("a7b"), QClipboard::Selection);
        QTest::mouseClick(box, Qt::MiddleButton, Qt::NoModifier, QPoint(2, 2));
        EXPECT_TRUE(box->text().contains(QLatin1Char('7')));
        EXPECT_FALSE(box->text().contains(QLatin1Char('a')));
    }
}

TEST_F(UserHandsTest, ResizingKeepsTheListHeightItsMatchesGaveIt) {
    OpenList();
    int height = List()->height();
    window_->resize(window_->width() + 40, window_->height() + 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(List()->height(), height);
}

TEST_F(UserHandsTest, AfterTheMenuTypingGoesToTheSearchBox) {
    Pick();
    scripted_.Choose(QString());
    OpenMenu();
    EXPECT_TRUE(Box("txtProd")->hasFocus());
    scripted_.Choose(QStringLiteral("mnuAbout")).InDialog(ovrin::testing::Accepted);
    OpenMenu();
    EXPECT_TRUE(Box("txtProd")->hasFocus());
}

// The up-down is no Tab stop: Tab goes from the quantity to the total, and the arrow keys step
// the quantity from its own box.
TEST_F(UserHandsTest, TheUpDownIsNoTabStopAndTheArrowsStepFromTheBox) {
    Pick();
    QTest::keyClick(Box("txtQty"), Qt::Key_Up);
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("2.00"));
    QTest::keyClick(Box("txtQty"), Qt::Key_Tab);
    EXPECT_TRUE(Box("txtTotal")->hasFocus());
    QTest::keyClick(Box("txtTotal"), Qt::Key_Backtab);
    EXPECT_TRUE(Box("txtQty")->hasFocus());
    // A click on an arrow steps and leaves the focus where it was.
    Box("txtTotal")->setFocus();
    QTest::mouseClick(Child("updQty")->findChild<QWidget*>(QStringLiteral("up")), Qt::LeftButton);
    EXPECT_EQ(Box("txtQty")->text(), QStringLiteral("3.00"));
    EXPECT_TRUE(Box("txtTotal")->hasFocus());
}

// With a product picked, Tab goes from Load through the buttons on to the log, and back; Alt
// and a button's underlined letter press it; F10, Shift+F10 and the Menu key open the menu, on a
// selected line of the log the line's own.
TEST_F(UserHandsTest, TheKeyboardReachesEveryButtonTheLogAndTheMenu) {
    Pick();
    Box("txtTotal")->setText(QStringLiteral("5"));
    Button("cmdLoad")->setFocus();
    std::vector<std::string> chain;
    for (int i = 0; i < 4 && !Log()->hasFocus(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    const std::vector<std::string> buttons =
        Button("cmdRefresh")->isEnabled()
            ? std::vector<std::string>{"cmdRefresh", "cmdMenu", "cmdExit", "lviMain"}
            : std::vector<std::string>{"cmdMenu", "cmdExit", "lviMain"};
    EXPECT_EQ(chain, buttons);
    QTest::keyClick(Log(), Qt::Key_Backtab);
    EXPECT_TRUE(Button("cmdExit")->hasFocus());
    // Elsewhere than by Tab, leaving Exit with a product picked still goes back to Load.
    Box("txtProd")->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(Button("cmdLoad")->hasFocus());

    struct Case {
        const char* keys;
        QKeySequence sequence;
    };
    const Case menus[] = {
        {"Alt+M", QKeySequence(Qt::ALT | Qt::Key_M)},
        {"F10", QKeySequence(Qt::Key_F10)},
        {"Shift+F10", QKeySequence(Qt::SHIFT | Qt::Key_F10)},
        {"Menu", QKeySequence(Qt::Key_Menu)},
    };
    // A button pressed by its letter clicks a moment later, as it shows itself pressed.
    auto until = [](const std::function<bool()>& done) {
        for (int i = 0; i < 100 && !done(); ++i)
            QTest::qWait(10);
        return done();
    };
    for (const Case& c : menus) {
        SCOPED_TRACE(c.keys);
        Box("txtProd")->setFocus();
        const int before = scripted_.menus;
        scripted_.Choose(QString());
        QTest::keySequence(QApplication::focusWidget(), c.sequence);
        EXPECT_TRUE(until([&] { return scripted_.menus - before == 1; }));
        EXPECT_EQ(
            scripted_.last_menu_keys,
            (std::vector<std::string>{"mnuSaveLog=Ctrl+S", "mnuPrintLog=Ctrl+P", "mnuHelp=F1"}));
        EXPECT_TRUE(Box("txtProd")->hasFocus());
    }
    AddPostedRow();
    SelectRow(0);
    Log()->setFocus();
    scripted_.Choose(QString());
    QTest::keyClick(Log(), Qt::Key_Menu);
    ASSERT_FALSE(scripted_.last_menu_keys.empty());
    EXPECT_EQ(scripted_.last_menu_keys.front(), "mnuReverse=Del");
    EXPECT_EQ(
        scripted_.last_menu_at,
        Log()->viewport()->mapToGlobal(Log()->visualItemRect(Log()->topLevelItem(0)).bottomLeft()));

    // Alt+L posts as a click on Load does.
    Pick();
    Box("txtTotal")->setText(QStringLiteral("5"));
    ASSERT_TRUE(Button("cmdLoad")->isEnabled());
    QTest::keySequence(Box("txtTotal"), QKeySequence(Qt::ALT | Qt::Key_L));
    EXPECT_TRUE(until([&] { return Log()->topLevelItemCount() == 2; }));
    // Alt+X closes the window as Exit does.
    QTest::keySequence(Box("txtProd"), QKeySequence(Qt::ALT | Qt::Key_X));
    EXPECT_TRUE(until([&] { return !window_->isVisible(); }));
}

// The status bar tells what is true now: a pick takes the place of an error still showing, and
// with nobody signed in a pick or a scan says how to sign in.
TEST_F(UserHandsTest, TheStatusSaysWhatIsTrueNow) {
    QTest::keyClicks(Box("txtProd"), QStringLiteral("ZZZ999"));
    QTest::keyClick(Box("txtProd"), Qt::Key_Return);
    ASSERT_EQ(Panel(2), QStringLiteral("No Product has the code ZZZ999"));
    Box("txtProd")->clear();
    Pick();
    EXPECT_EQ(Panel(2), QStringLiteral("There are 3 Products"));

    scripted_.Choose(QStringLiteral("mnuUser"))
        .InDialog(ovrin::testing::Act<frmLogin>(
            [](frmLogin& dialog) { QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton); }));
    OpenMenu();
    Box("txtProd")->clear();
    Box("txtProd")->setFocus();
    Pick();
    EXPECT_EQ(Panel(2), QString::fromUtf8(kSignInFirstText));
    Box("txtProd")->clear();
    Box("txtProd")->setFocus();
    QTest::keyClicks(Box("txtProd"), QStringLiteral("5012345678900"));
    QTest::keyClick(Box("txtProd"), Qt::Key_Return);
    EXPECT_EQ(Panel(2), QString::fromUtf8(kSignInFirstText));
    // A post says it too, as the second line of its error.
    Box("txtProd")->clear();
    Pick();
    Box("txtTotal")->setText(QStringLiteral("5"));
    Box("txtSP")->setText(QStringLiteral("6"));
    ASSERT_TRUE(Button("cmdLoad")->isEnabled());
    scripted_.Press(QMessageBox::Ok);
    QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_EQ(
        scripted_.told[0],
        std::string("Adjustment In Error|ERROR - Adjustment In Failed\n\n") + kSignInFirstText);
}

// A left click anywhere the window handles the mouse closes the pick list, the log's column
// header included.
TEST_F(UserHandsTest, ALeftClickOnTheLogOrItsHeaderClosesThePickList) {
    for (QWidget* where : {Log()->viewport(), Log()->header()->viewport()}) {
        SCOPED_TRACE(where->parentWidget()->metaObject()->className());
        OpenList();
        QTest::mouseClick(where, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_FALSE(List()->isVisible());
        EXPECT_EQ(scripted_.menus, 0);
    }
}

TEST_F(UserHandsTest, EscapeClosesThePickList) {
    OpenList();
    QTest::keyClick(Box("txtProd"), Qt::Key_Escape);
    EXPECT_FALSE(List()->isVisible());
    EXPECT_EQ(Box("txtProd")->text(), QStringLiteral("ABC"));
    OpenList();
    QTest::keyClick(Box("txtProd"), Qt::Key_Down);
    ASSERT_TRUE(List()->hasFocus());
    QTest::keyClick(List(), Qt::Key_Escape);
    EXPECT_FALSE(List()->isVisible());
    EXPECT_TRUE(Box("txtProd")->hasFocus());
    EXPECT_TRUE(Child<QLabel>("lblUnit")->font().bold());
}

// The keys a desktop user tries first open their commands from anywhere in the window, and the
// menu shows them beside its entries; the menu opens under its button, however it was pressed.
TEST_F(UserHandsTest, DesktopKeysRunTheirCommandsAndTheMenuOpensUnderItsButton) {
    struct Case {
        QKeySequence keys;
        const char* dialog;
    };
    const Case cases[] = {
        {QKeySequence(Qt::Key_F1), "frmHelp"},
        {QKeySequence(Qt::CTRL | Qt::Key_S), "dlgSaveLog"},
        {QKeySequence(Qt::CTRL | Qt::Key_P), "dlgPrintLog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        for (QWidget* from :
             {static_cast<QWidget*>(Box("txtProd")), static_cast<QWidget*>(Log())}) {
            from->setFocus();
            const long before = Opened(c.dialog);
            scripted_.InDialog(ovrin::testing::Rejected);
            QTest::keySequence(from, c.keys);
            EXPECT_EQ(Opened(c.dialog), before + 1);
            EXPECT_EQ(Box("txtProd")->text(), QString());  // no key typed into the search
        }
    }
    QPushButton* menu = Button("cmdMenu");
    const QPoint under = menu->mapToGlobal(QPoint(0, menu->height()));
    scripted_.Choose(QString());
    OpenMenu();
    EXPECT_EQ(scripted_.last_menu_keys,
              (std::vector<std::string>{"mnuSaveLog=Ctrl+S", "mnuPrintLog=Ctrl+P", "mnuHelp=F1"}));
    EXPECT_EQ(scripted_.last_menu_at, under);
    menu->setFocus();
    scripted_.Choose(QString());
    QTest::keyClick(menu, Qt::Key_Space);
    EXPECT_EQ(scripted_.menus, 2);
    EXPECT_EQ(scripted_.last_menu_at, under);
    EXPECT_TRUE(Button("cmdExit")->toolTip().contains(QStringLiteral("Ctrl+Q")));

    // Ctrl+Q leaves as Exit does, through the window's own close.
    ASSERT_TRUE(window_->Loaded());
    QTest::keySequence(Box("txtProd"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->Loaded());
}

// Alt or Ctrl with a letter or digit is a command: it never types into the search box, picked
// or not; the box's own editing keys still work.
TEST_F(UserHandsTest, AltAndCtrlCombinationsNeverTypeIntoTheSearch) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {Qt::Key_S, Qt::AltModifier},     {Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier},
        {Qt::Key_B, Qt::ControlModifier}, {Qt::Key_7, Qt::AltModifier},
        {Qt::Key_K, Qt::MetaModifier},
    };
    QLineEdit* search = Box("txtProd");
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        search->setFocus();
        search->setText(QStringLiteral("AB"));
        QTest::keyClick(search, c.key, c.modifiers);
        EXPECT_EQ(search->text(), QStringLiteral("AB"));
        search->clear();
        Pick();
        QTest::keyClick(search, c.key, c.modifiers);
        EXPECT_EQ(
            search->text().indexOf(QLatin1Char(QTest::keyToAscii(c.key)), 0, Qt::CaseInsensitive),
            -1);
    }
    search->setText(QStringLiteral("QQ"));  // no product's
    search->selectAll();
    QTest::keyClick(search, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("QQ"));
}

// WCAG's contrast ratio of two colours: 1 (the same) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// In a dark desktop theme, chosen while the window is open or before it opens, every box with a
// background of its own shows text that reads on it, enabled or not; the others follow the
// theme.
TEST_F(UserHandsTest, ColouredBoxesReadInADarkTheme) {
    struct RestorePalette {
        QPalette palette = QApplication::palette();
        ~RestorePalette() { QApplication::setPalette(palette); }
    } restore;
    QPalette dark;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        dark.setColor(role, QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, Qt::white);
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    }
    auto check = [this](const char* when) {
        for (const char* name : {"lblUnit", "txtQty", "txtTotal", "txtSP"}) {
            QWidget* box = Child(name);
            bool text_box = qobject_cast<QLineEdit*>(box) != nullptr;
            QPalette::ColorRole text = text_box ? QPalette::Text : QPalette::WindowText;
            QPalette::ColorRole ground = text_box ? QPalette::Base : QPalette::Window;
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
                if (text_box && (group == QPalette::Active) != box->isEnabled()) continue;
                EXPECT_GE(Contrast(box->palette().color(group, text),
                                   box->palette().color(group, ground)),
                          4.5)
                    << name << " " << when << (group == QPalette::Disabled ? ", disabled" : "");
            }
        }
        EXPECT_EQ(Child("lblUnit")->palette().color(QPalette::Window), QColor(255, 255, 192));
    };
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    check("after the theme changed, nothing picked");
    Pick();
    check("after the theme changed, picked");
    EXPECT_EQ(Box("txtTotal")->palette().color(QPalette::Base), QColor(35, 35, 35));
    NewWindow();
    LoadWindow();
    check("opened in the theme, nothing picked");
    Box("txtProd")->setFocus();
    Pick();
    check("opened in the theme, picked");
}

// A close while the load still works (here from inside it) ends the program: the load runs
// once the event loop runs, so the loop sees the close.
TEST(RunMainWindowTest, ClosingDuringTheLoadEndsTheProgram) {
    ovrin::testing::TempHome home;
    ovrin::testing::ScriptedPrompts scripted;
    QtPrompts bridge(scripted);
    Library library(registry::SettingsStore::Open(home / "config/settings.db").value(),
                    sdo::Installation(home / "install"), bridge);
    library.values.Session.SageDataPath = (home / "none").string();
    library.values.UpdateCheckOnStart = true;
    frmMain::VersionCheck slowed;
    slowed.start = [](frmMain& window) { window.close(); };
    frmMain window(library, scripted, slowed);
    bool gave_up = false;
    QTimer::singleShot(20000, [&] {
        gave_up = true;
        QCoreApplication::exit(3);
    });
    EXPECT_EQ(RunMainWindow(window), 0);
    EXPECT_FALSE(gave_up);
    EXPECT_FALSE(window.Loaded());
}

}  // namespace
}  // namespace ovrin

namespace ovrin {
namespace {

// Every control the keyboard reaches has a name a screen reader can say, the pick list says
// how many products it offers, and no caption is cut off.
TEST_F(UserHandsTest, EveryFocusableControlHasANameAndEveryTextFits) {
    OpenList();
    std::vector<std::string> unnamed;
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus) continue;
        if (widget->inherits("QAbstractScrollArea") == false && widget->parentWidget() &&
            widget->parentWidget()->inherits("QAbstractScrollArea"))
            continue;  // a scroll area's own viewport and bars
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        if (!control || control->text(QAccessible::Name).isEmpty())
            unnamed.push_back(widget->objectName().toStdString());
    }
    EXPECT_EQ(unnamed, std::vector<std::string>{});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
    EXPECT_EQ(list->text(QAccessible::Description), QStringLiteral("2 products match"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Box("txtQty"))->text(QAccessible::Name),
              QStringLiteral("Quantity"));
    EXPECT_EQ(ovrin::testing::CutOffTexts(*window_), std::vector<std::string>{});
}

}  // namespace
}  // namespace ovrin
