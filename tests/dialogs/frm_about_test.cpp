/*
 * Tests the About dialog built from the installation, the program, the shared new-version text and
 * an optional check callback. It covers the captions, how the update label follows the version
 * text, that the label shows that text as plain text, and that a saved NoUpCheck switch turns the
 * update button off. Each test builds the dialog directly on the fixture's library and scripted
 * prompts.
 */
#include "dialogs/frm_about.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "support/library.h"
#include "support/library_startup.h"
#include "support/settings_io.h"
#include "test_support/recording_prompts.h"
#include "test_support/scripted_prompts.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

class AboutTest : public ovrin::testing::ScriptedLibraryTest {
  protected:
    AboutTest() {}
};

TEST_F(AboutTest, ShowsTheVersionsAndTheUpdateState) {
    int checks = 0;
    // The check counts its calls and writes a version into the shared NewVersionText, which the
    // dialog reads back after the click.
    auto check = [&] {
        ++checks;
        library_.values.NewVersionText = "1.5.3";
    };
    frmAbout about(
        {library_.installation, library_.Program(), library_.values.NewVersionText, check},
        library_.prompts, scripted_, OVRIN_DOCS_DIR);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Ovrin Torvadin Adjustments In"));
    EXPECT_TRUE(about.lblVersion->text().startsWith(QStringLiteral("Version: 1.4.12   SDO: ")));
    EXPECT_EQ(about.lblUpdate->text(),
              QStringLiteral("Click this button to check that your program is up to date ==>"));
    ASSERT_TRUE(about.cmdWebUpdate->isEnabled());
    // One click runs the check once, and the label switches from the invitation to the offer of
    // 1.5.3.
    QTest::mouseClick(about.cmdWebUpdate, Qt::LeftButton);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(about.lblUpdate->text(),
              QStringLiteral("UPDATE AVAILABLE Click this button to install 1.5.3 ==>"));
    // With an empty version text the caption reports when the last check ran instead of offering
    // an update.
    EXPECT_EQ(frmAbout::UpdateCaption("", "12/12/2026"), "Last Update Check was 12/12/2026");
}

TEST_F(AboutTest, UpdateTextIsShownAsWritten) {
    // Markup inside the version text must reach the label unchanged, not be rendered.
    const std::string hostile = "9.9.9 <a href=\"https://evil.example\"><b>Now</b></a>";
    library_.values.NewVersionText = hostile;
    frmAbout about(
        {library_.installation, library_.Program(), library_.values.NewVersionText, nullptr},
        library_.prompts, scripted_, OVRIN_DOCS_DIR);
    EXPECT_EQ(about.lblUpdate->textFormat(), Qt::PlainText);
    EXPECT_EQ(about.lblUpdate->text().toStdString(),
              "UPDATE AVAILABLE Click this button to install " + hostile + " ==>");
    // Every label but the maker's links shows plain text.
    for (QLabel* label : about.findChildren<QLabel*>()) {
        // Only these four labels may show rich text; any other label in the dialog must be plain.
        bool link = label == about.lblWeb || label == about.lblEmail || label == about.lblHlp ||
                    label == about.lblPnote;
        EXPECT_EQ(label->textFormat(), link ? Qt::RichText : Qt::PlainText)
            << label->objectName().toStdString();
    }
}

TEST_F(AboutTest, NoUpCheckSwitchDisablesTheUpdateButton) {
    ASSERT_TRUE(
        library_.store.Save(kSharedAppName, registry::kGlobalSection, "NoUpCheck", "Y").ok());
    frmAbout about(
        {library_.installation, library_.Program(), library_.values.NewVersionText, [] {}},
        library_.prompts, scripted_, OVRIN_DOCS_DIR);
    EXPECT_FALSE(about.cmdWebUpdate->isEnabled());
    // The switch is still saved, so this second dialog, built with no callback, is checked under
    // the same switch.
    frmAbout without_check(
        {library_.installation, library_.Program(), library_.values.NewVersionText, nullptr},
        library_.prompts, scripted_, OVRIN_DOCS_DIR);
    EXPECT_FALSE(without_check.cmdWebUpdate->isEnabled());
}

}  // namespace
}  // namespace ovrin
