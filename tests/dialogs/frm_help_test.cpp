/*
 * Checks the help window in its three uses. In help mode it shows the help text, with a button
 * that switches to the licence and back. A Help.rtf missing from the given folder is reported
 * through the scripted prompts. Agreement mode opens on the licence and counts as agreed only
 * while its tick box is ticked. OVRIN_DOCS_DIR supplies the folder with the real documents, and
 * the last test walks the tab order from the keyboard.
 */
#include "dialogs/frm_help.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "support/library.h"
#include "test_support/recording_prompts.h"
#include "test_support/scripted_prompts.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

class HelpTest : public ovrin::testing::ScriptedLibraryTest {
  protected:
};

TEST_F(HelpTest, ShowsTheHelpAndTogglesToTheLicence) {
    // Help mode opens on the read-only help text with the agreement picture hidden.
    frmHelp help(library_.prompts, scripted_, OVRIN_DOCS_DIR, frmHelp::Mode::Help);
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Ovrin Torvadin Adjustments In - Help Document"));
    EXPECT_TRUE(help.rtbHelp->toPlainText().contains(QStringLiteral("Min Search Length")));
    EXPECT_TRUE(help.rtbHelp->isReadOnly());
    EXPECT_EQ(help.cmdEula->toolTip(), QStringLiteral("Click this button to view the EULA."));
    EXPECT_FALSE(help.picAgree->isVisibleTo(&help));
    // The EULA button swaps the text, the title and its own tooltip, and raises no message.
    QTest::mouseClick(help.cmdEula, Qt::LeftButton);
    EXPECT_TRUE(help.ShowingEula());
    EXPECT_EQ(help.windowTitle(),
              QStringLiteral("Ovrin Torvadin Adjustments In - End User Licence Agreement (EULA)"));
    EXPECT_TRUE(help.rtbHelp->toPlainText().contains(QStringLiteral("End User Licence Agreement")));
    EXPECT_EQ(help.cmdEula->toolTip(),
              QStringLiteral("Click this button to view the Help Document"));
    EXPECT_TRUE(scripted_.told.empty());
}

TEST_F(HelpTest, MissingHelpFileIsReported) {
    // A folder that does not exist under the temporary home, so Help.rtf cannot be found.
    std::string folder = (home_ / "nowhere").string();
    // The missing file is reported while the dialog is being built, so its Ok must be queued
    // first.
    scripted_.Press(QMessageBox::Ok);
    frmHelp help(library_.prompts, scripted_, folder, frmHelp::Mode::Help);
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_EQ(scripted_.told[0],
              std::string("Ovrin Torvadin Adjustments In|Sorry - The help file ") + folder +
                  "/Help.rtf is missing.");
    // MissingHelpMessage gives the same text without the title prefix that the scripted prompts
    // add.
    EXPECT_EQ(MissingHelpMessage(folder),
              "Sorry - The help file " + folder + "/Help.rtf is missing.");
}

TEST_F(HelpTest, AgreementNeedsTheTick) {
    frmHelp agreement(library_.prompts, scripted_, OVRIN_DOCS_DIR, frmHelp::Mode::Agreement);
    EXPECT_TRUE(agreement.ShowingEula());
    EXPECT_EQ(agreement.cmdExit->text(), QStringLiteral("Close"));
    EXPECT_TRUE(agreement.picAgree->isVisibleTo(&agreement));
    // Agreement mode hides the button that would switch away from the licence.
    EXPECT_FALSE(agreement.cmdEula->isVisibleTo(&agreement));
    EXPECT_FALSE(agreement.Agreed());
    agreement.chkAgree->setChecked(true);
    EXPECT_TRUE(agreement.Agreed());
}

// The tick box comes first, then the text, the link, Print and Close.
TEST_F(HelpTest, InTheAgreementTheTickBoxComesFirstInTheTabOrder) {
    frmHelp agreement(library_.prompts, scripted_, OVRIN_DOCS_DIR, frmHelp::Mode::Agreement);
    agreement.show();
    // The focus checks need the window to be active, not just shown.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&agreement));
    EXPECT_TRUE(agreement.chkAgree->hasFocus());
    std::vector<std::string> chain;
    // Four Tabs visit the other four stops in order, and a fifth wraps back to the tick box, which
    // Space then ticks.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"rtbHelp", "lblPnote", "cmdPrint", "cmdExit"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(agreement.chkAgree->hasFocus());
    QTest::keyClick(agreement.chkAgree, Qt::Key_Space);
    EXPECT_TRUE(agreement.Agreed());
}

}  // namespace
}  // namespace ovrin
