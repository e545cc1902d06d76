// The maker's links open their pages through the desktop's URL handling; the test takes that
// handling over, so no browser starts.

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QObject>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>

#include "dialogs/frm_about.h"
#include "dialogs/frm_help.h"
#include "support/library.h"
#include "test_support/scripted_prompts.h"

namespace ovrin {

// Takes what QDesktopServices::openUrl is given instead of the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT
  public slots:
    // Installed as the handler for each scheme below, so openUrl calls arrive here and no browser
    // starts.
    void Open(const QUrl& url) { urls.push_back(url.toString()); }

  public:
    // Cleared before each click, so it holds only what that click opened.
    QStringList urls;
};

namespace {

constexpr const char* kSchemes[] = {"http", "https", "mailto"};

class MakerLinksTest : public ovrin::testing::ScriptedLibraryTest {
  protected:
    // Each scheme's handler is the Open slot of opened_, and the destructor removes them again
    // when the test ends.
    MakerLinksTest() {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromUtf8(scheme), &opened_, "Open");
    }
    ~MakerLinksTest() override {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromUtf8(scheme));
    }

    // Clicks the link's text as a user would; the address the desktop was asked to open.
    QString Click(QWidget& dialog, QLabel* link) {
        // The label must be shown and exposed for the mouse click to land on it.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(link->isVisible()) << link->objectName().toStdString();
        opened_.urls.clear();
        // Clicks the width of "Pri" past the contents' left edge, halfway down, so the point lies
        // on the link text rather than on blank label space.
        QPoint on_text(link->contentsRect().left() +
                           link->fontMetrics().horizontalAdvance(QStringLiteral("Pri")),
                       link->height() / 2);
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, on_text);
        // More than one address would mean a single click opened two links.
        EXPECT_LE(opened_.urls.size(), 1);
        // Returns an empty QString when nothing opened, which then fails the comparison with the
        // expected address.
        return opened_.urls.isEmpty() ? QString() : opened_.urls.front();
    }

    OpenedUrls opened_;
};

TEST_F(MakerLinksTest, EveryLinkOpensItsPage) {
    struct Case {
        const char* dialog;
        const char* link;
        const char* target;
    };
    // Each row gives the dialog kind, the label's object name and the address it must open; the
    // privacy note link is checked in all four dialogs.
    const Case cases[] = {
        {"about", "lblWeb", "https://ovrin.example.com"},
        {"about", "lblEmail", "mailto:support@ovrin.example.com"},
        {"about", "lblHlp", "https://ovrin.example.com/installation-notes"},
        {"about", "lblPnote", "https://ovrin.example.com/privacy"},
        {"help", "lblPnote", "https://ovrin.example.com/privacy"},
        {"eula", "lblPnote", "https://ovrin.example.com/privacy"},
        {"agreement", "lblPnote", "https://ovrin.example.com/privacy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.link);
        std::unique_ptr<QDialog> dialog;
        std::string which = c.dialog;
        if (which == "about") {
            dialog =
                std::make_unique<frmAbout>(AboutSources{library_.installation, library_.Program(),
                                                        library_.values.NewVersionText, nullptr},
                                           library_.prompts, scripted_, OVRIN_DOCS_DIR);
        } else {
            // Any kind other than help or eula builds agreement mode.
            frmHelp::Mode mode = which == "help"   ? frmHelp::Mode::Help
                                 : which == "eula" ? frmHelp::Mode::Eula
                                                   : frmHelp::Mode::Agreement;
            dialog = std::make_unique<frmHelp>(library_.prompts, scripted_, OVRIN_DOCS_DIR, mode);
        }
        // Found by object name, so the label must keep the name given in the case.
        auto* link = dialog->findChild<QLabel*>(QString::fromUtf8(c.link));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(Click(*dialog, link).toStdString(), c.target);
    }
}

// Tab onto a link and Enter opens it, as a click does.
TEST_F(MakerLinksTest, ALinkOpensFromTheKeyboard) {
    frmAbout about(
        {library_.installation, library_.Program(), library_.values.NewVersionText, nullptr},
        library_.prompts, scripted_, OVRIN_DOCS_DIR);
    about.show();
    about.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    // TabFocusReason gives the link focus as reaching it by Tab would.
    about.lblPnote->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(about.lblPnote->hasFocus());
    // Return on the focused link must open the privacy address exactly once.
    QTest::keyClick(about.lblPnote, Qt::Key_Return);
    EXPECT_EQ(opened_.urls, QStringList{QStringLiteral("https://ovrin.example.com/privacy")});
}

}  // namespace
}  // namespace ovrin

#include "maker_links_test.moc"
