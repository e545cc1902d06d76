/*
 * Exercises the global switches dialog. Cancel leaves the store untouched, while OK writes each
 * switch as Y or N under the shared application's global section. A reopened dialog and the data
 * path dialog both read those values back, each caption label toggles its box, and the Test
 * button's message depends on the session's version text.
 */
#include "dialogs/frm_global.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "dialogs/frm_path.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "test_support/recording_prompts.h"
#include "test_support/scripted_prompts.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

class GlobalTest : public ovrin::testing::ScriptedLibraryTest {
  protected:
    // Reads a switch with an empty default, so a switch never written reads as an empty string.
    std::string Stored(const char* key) {
        return library_.store.Get(kSharedAppName, registry::kGlobalSection, key, "").value();
    }
};

TEST_F(GlobalTest, OkKeepsTheSwitchesMachineWideAndCancelDoesNot) {
    {
        frmGlobal dialog(library_.store, library_.prompts, library_.values.Session);
        EXPECT_EQ(dialog.lblLabel[2]->text(),
                  QStringLiteral("Enable Application Object Path Detection"));
        dialog.chkBox[0]->setChecked(true);
        dialog.chkBox[3]->setChecked(true);
        QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    }
    // Cancel after ticking boxes 0 and 3 has written nothing.
    EXPECT_EQ(Stored("NoQuikList"), "");
    {
        frmGlobal dialog(library_.store, library_.prompts, library_.values.Session);
        dialog.chkBox[0]->setChecked(true);
        dialog.chkBox[3]->setChecked(true);
        QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    }
    // Box 0 maps to NoQuikList and box 3 to NoInternet; the unticked box behind NoMultiWin is
    // written as N rather than left absent.
    EXPECT_EQ(Stored("NoQuikList"), "Y");
    EXPECT_EQ(Stored("NoMultiWin"), "N");
    EXPECT_EQ(Stored("NoInternet"), "Y");
    frmGlobal again(library_.store, library_.prompts, library_.values.Session);
    EXPECT_TRUE(again.chkBox[0]->isChecked());
    EXPECT_FALSE(again.chkBox[2]->isChecked());
    // The quick access list of the data path dialog follows the first switch.
    frmPath path(library_.installation, library_.Program(), library_.values.Session,
                 library_.prompts, scripted_);
    // With NoQuikList at Y, the quick access list and its All button are hidden.
    EXPECT_FALSE(path.lviMain->isVisibleTo(&path));
    EXPECT_FALSE(path.cmdAll->isVisibleTo(&path));
}

TEST_F(GlobalTest, ClickingACaptionTicksItsBox) {
    frmGlobal dialog(library_.store, library_.prompts, library_.values.Session);
    // Shown so that the mouse clicks reach the labels.
    dialog.show();
    for (int i = 0; i < 5; ++i) {
        bool before = dialog.chkBox[i]->isChecked();
        QTest::mouseClick(dialog.lblLabel[i], Qt::LeftButton);
        EXPECT_NE(dialog.chkBox[i]->isChecked(), before) << i;
    }
}

TEST_F(GlobalTest, TestButtonTellsWhatTheApplicationObjectIs) {
    frmGlobal dialog(library_.store, library_.prompts, library_.values.Session);
    // One Ok is queued per message. Version 28 gives the missing message, and version 31 gives the
    // message about v29 and higher.
    scripted_.Press(QMessageBox::Ok).Press(QMessageBox::Ok);
    library_.values.Session.SageVersionText = "28.0.184.0";
    QTest::mouseClick(dialog.cmdTest, Qt::LeftButton);
    library_.values.Session.SageVersionText = "31.0.378.0";
    QTest::mouseClick(dialog.cmdTest, Qt::LeftButton);
    EXPECT_EQ(scripted_.told,
              (std::vector<std::string>{
                  "Sage Application Object|The Sage Application Object is Missing",
                  "Sage Application Object|Sage have discontinued the Application Object in Sage "
                  "50 v29 and higher"}));
}

}  // namespace
}  // namespace ovrin
