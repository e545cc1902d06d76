/*
 * Drives the options dialog through its widgets and checks what it writes to the settings store
 * and to the in-memory program values. Each fixture test builds a dialog from
 * CompanyOptionsOf(library_.values) with the fixture's store and prompts. It then acts on the
 * dialog with clicks, keys or setters and reads the store back through Stored(), which loads into
 * a copy so the values under test are left alone. Constructing a dialog already saves the
 * defaults, OK saves what is shown, and Cancel saves nothing. The price-rule test passes a save
 * callback that records each rule it is given and returns a status the test chooses, and the last
 * test checks the rules behind the dialog without a window.
 */
#include "options/frm_options.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "options/options_rules.h"
#include "platform/ui/up_down.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "test_support/library_fixture.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"
#include "test_support/text_fits.h"

namespace ovrin {
namespace {

// Gives every test a company data path under the temporary home; the section the settings are
// saved under is derived from that path, as CompanySettingsSection shows.
class OptionsTest : public ovrin::testing::LibraryTest {
  protected:
    OptionsTest() { library_.values.Session.SageDataPath = (home_ / "Accdata").string(); }
    // Loads the stored settings into a copy of the program values, so a test sees what reached the
    // store without disturbing library_.values; a failed load fails the test but still returns the
    // copy's settings.
    Settings Stored() {
        ProgramValues copy = library_.values;
        EXPECT_TRUE(LoadSettings(copy.Settings, SettingsPlaceOf(copy), library_.store).value());
        return copy.Settings;
    }
};

TEST_F(OptionsTest, FirstOpeningSavesTheDefaultsAtOnce) {
    frmOptions dialog(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ovrin Torvadin Adjustments In - Options"));
    // No OK has been pressed, so these stored values can only come from the dialog's construction.
    Settings stored = Stored();
    EXPECT_EQ(stored[SettingItem::CacheSelectionField], "None");
    EXPECT_EQ(stored[SettingItem::CacheProductList], "N");
    EXPECT_EQ(stored[SettingItem::SearchDescriptions], "Y");
    EXPECT_EQ(stored[SettingItem::MinSearchLength], "3");
    EXPECT_EQ(dialog.cobField->currentText(), QStringLiteral("None"));
    EXPECT_EQ(dialog.cobField->count(), 5);
    EXPECT_FALSE(dialog.chkCache->isChecked());
    EXPECT_TRUE(dialog.chkDesc->isChecked());
    EXPECT_EQ(dialog.txtStk->text(), QStringLiteral("3"));
    // The count caption's visibility follows the cache box, and it can only be checked once the
    // dialog is shown, since isVisible is false for a widget whose window was never shown.
    dialog.show();
    EXPECT_FALSE(dialog.lblCache->isVisible());
    EXPECT_EQ(dialog.lblCache->text(), QStringLiteral("(0 Records Cached)"));
    dialog.chkCache->setChecked(true);
    EXPECT_TRUE(dialog.lblCache->isVisible());
    dialog.chkCache->setChecked(false);
    EXPECT_FALSE(dialog.lblCache->isVisible());
}

TEST_F(OptionsTest, OkSavesWhatIsShownAndTheNextOpeningShowsIt) {
    // One cached record, so the caption takes the singular form.
    library_.values.Settings[SettingItem::RecordsCached] = "1";
    // A posting elsewhere has moved the counter on since these values were loaded.
    library_.values.Settings[SettingItem::LastAdjustmentRef] = "77";
    // The store's counter is ahead of the in-memory 77, so saving on OK must not write the stale
    // value back over the 80.
    ASSERT_TRUE(library_.store
                    .Save("Ovrin AI", CompanySettingsSection(library_.values.Session.SageDataPath),
                          "LastAdjustmentRef", "80")
                    .ok());
    {
        frmOptions dialog(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
        EXPECT_EQ(dialog.lblCache->text(), QStringLiteral("(1 Record Cached)"));
        // Position 4 is WEB_PUBLISH, as the rules test at the end maps it.
        dialog.cobField->setCurrentIndex(4);
        dialog.chkCache->setChecked(true);
        dialog.chkDesc->setChecked(false);
        // The surrounding spaces are trimmed, so this is stored as "5".
        dialog.txtStk->setText(QStringLiteral(" 5 "));
        EXPECT_FALSE(dialog.chkExact->isChecked());
        EXPECT_EQ(dialog.txtBurst->text(), QStringLiteral("150"));
        EXPECT_FALSE(dialog.chkToday->isChecked());
        QTest::mouseClick(dialog.chkExact, Qt::LeftButton);
        dialog.txtBurst->selectAll();
        QTest::keyClicks(dialog.txtBurst, QStringLiteral("x90000"));  // held to 2000
        QTest::mouseClick(dialog.chkToday, Qt::LeftButton);
        EXPECT_EQ(dialog.txtReflex->text(), QStringLiteral("400"));
        dialog.txtReflex->selectAll();
        QTest::keyClicks(dialog.txtReflex, QStringLiteral("250"));
        QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Read after the dialog's scope has ended, so only what OK wrote is seen.
    Settings stored = Stored();
    EXPECT_EQ(stored[SettingItem::CacheSelectionField], "WEB_PUBLISH");
    EXPECT_EQ(stored[SettingItem::CacheProductList], "Y");
    EXPECT_EQ(stored[SettingItem::SearchDescriptions], "N");
    EXPECT_EQ(stored[SettingItem::MinSearchLength], "5");
    EXPECT_EQ(stored[SettingItem::LastAdjustmentRef], "80");  // never rolled back
    EXPECT_EQ(stored[SettingItem::PickOnExactCode], "Y");
    EXPECT_EQ(stored[SettingItem::ScanBurstMs], "2000");
    EXPECT_EQ(stored[SettingItem::ShowTodaysAdjustments], "Y");
    EXPECT_EQ(stored[SettingItem::ReflexEnterMs], "250");
    // A fresh dialog built from the same values reads the saved settings back, so each setting
    // makes the round trip through the store.
    frmOptions again(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
    EXPECT_EQ(again.txtReflex->text(), QStringLiteral("250"));
    EXPECT_EQ(again.cobField->currentIndex(), 4);
    EXPECT_TRUE(again.chkCache->isChecked());
    EXPECT_TRUE(again.chkExact->isChecked());
    EXPECT_EQ(again.txtBurst->text(), QStringLiteral("2000"));
}

// The price rule is the company's: OK gives a changed one to the company as its text reads
// back; one that does not read, or that the company cannot take, keeps the dialog open and
// changes nothing. Without a way to the company it is only shown.
TEST_F(OptionsTest, APriceRuleIsCheckedAndGivenToTheCompany) {
    library_.values.Company.PriceRule = "markup=25";
    {
        // Without a save callback the rule is only shown, read-only.
        frmOptions shown(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
        EXPECT_EQ(shown.txtRule->text(), QStringLiteral("markup=25"));
        EXPECT_TRUE(shown.txtRule->isReadOnly());
    }
    std::vector<std::string> given;
    Status answer;
    // Records each rule it is given and returns whatever answer holds at that moment, so the test
    // can make the company refuse or accept.
    auto save = [&](const std::string& rule) {
        given.push_back(rule);
        return answer;
    };
    frmOptions dialog(CompanyOptionsOf(library_.values), library_.store, library_.prompts, nullptr,
                      save);
    dialog.show();
    EXPECT_FALSE(dialog.txtRule->isReadOnly());
    // Rounding to both an ending and a step is refused before the callback is reached, so given
    // stays empty and one message is recorded as title|text.
    dialog.txtRule->setText(QStringLiteral("markup=40 ending=.99 step=0.05"));
    QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(given.empty());
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_EQ(prompts_.messages.back(),
              "Ovrin Torvadin Adjustments In|The price rule rounds either to an ending or to a "
              "step, not both.");

    answer = Error{"the company could not be opened"};
    // Spaces and order are normalised before the callback: this text reaches the company as
    // "markup=40 ending=.99 lowest-margin=10", with markup first, then ending, then lowest-margin.
    dialog.txtRule->setText(QStringLiteral("  lowest-margin=10   markup=40 ending=.99 "));
    QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompts_.messages.back(),
              "Ovrin Torvadin Adjustments In|The price rule could not be saved: the company "
              "could not be opened");
    // A refused save leaves the in-memory rule as it was.
    EXPECT_EQ(library_.values.Company.PriceRule, "markup=25");

    answer = {};
    // The same normalised text is given a second time, so given ends up holding both calls, the
    // refused one and this accepted one.
    QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(given, (std::vector<std::string>{"markup=40 ending=.99 lowest-margin=10",
                                               "markup=40 ending=.99 lowest-margin=10"}));
    EXPECT_EQ(library_.values.Company.PriceRule, "markup=40 ending=.99 lowest-margin=10");

    // Emptied, the rule is taken away; unchanged, the company is not asked.
    frmOptions off(CompanyOptionsOf(library_.values), library_.store, library_.prompts, nullptr,
                   save);
    // Clearing counts as a change, so the callback gets an empty rule and the in-memory rule
    // becomes empty too.
    off.txtRule->clear();
    QTest::mouseClick(off.cmdOk, Qt::LeftButton);
    EXPECT_EQ(given.back(), "");
    EXPECT_EQ(library_.values.Company.PriceRule, "");
    frmOptions same(CompanyOptionsOf(library_.values), library_.store, library_.prompts, nullptr,
                    save);
    // The unchanged rule is not given, so the count stays at three: two from the edited text and
    // one empty.
    QTest::mouseClick(same.cmdOk, Qt::LeftButton);
    EXPECT_EQ(given.size(), 3u);
}

TEST_F(OptionsTest, CancelAfterChangesSavesNothing) {
    {
        frmOptions first(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
    }  // writes the defaults
    frmOptions dialog(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
    dialog.cobField->setCurrentIndex(2);
    dialog.txtStk->setText(QStringLiteral("7"));
    // Cancel is checked against both the store and library_.values, and both must still hold the
    // defaults.
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(Stored()[SettingItem::CacheSelectionField], "None");
    EXPECT_EQ(Stored()[SettingItem::MinSearchLength], "3");
    EXPECT_EQ(library_.values.Settings[SettingItem::MinSearchLength], "3");
}

TEST_F(OptionsTest, StepperKeepsTheMinimumBetweenTwoAndNine) {
    frmOptions dialog(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
    // From the default 3, ten steps up stop at 9 and ten steps down stop at 2; the extra steps
    // show the clamp at both ends.
    for (int i = 0; i < 10; ++i)
        emit dialog.updStk->stepped(+1);
    EXPECT_EQ(dialog.txtStk->text(), QStringLiteral("9"));
    for (int i = 0; i < 10; ++i)
        emit dialog.updStk->stepped(-1);
    EXPECT_EQ(dialog.txtStk->text(), QStringLiteral("2"));
}

// The Up and Down keys step the minimum as the arrows do, once Tab has reached the arrows.
TEST_F(OptionsTest, TabFollowsTheDesignedOrderAndTheArrowsStepFromTheKeyboard) {
    frmOptions dialog(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Focus starts on the first box, and twelve Tabs visit each focusable control once, in this
    // order.
    dialog.chkCache->setFocus(Qt::TabFocusReason);
    std::vector<std::string> order;
    for (int i = 0; i < 12; ++i) {
        order.push_back(QApplication::focusWidget()->objectName().toStdString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"chkCache", "cobField", "chkDesc", "txtStk",
                                               "updStk", "chkExact", "txtBurst", "txtReflex",
                                               "chkToday", "txtRule", "cmdOk", "cmdCancel"}));
    dialog.updStk->setFocus(Qt::TabFocusReason);
    // From the default 3, Up gives 4 and then two Downs give 2, the same steps the stepped signal
    // makes.
    QTest::keyClick(dialog.updStk, Qt::Key_Up);
    EXPECT_EQ(dialog.txtStk->text(), QStringLiteral("4"));
    QTest::keyClick(dialog.updStk, Qt::Key_Down);
    QTest::keyClick(dialog.updStk, Qt::Key_Down);
    EXPECT_EQ(dialog.txtStk->text(), QStringLiteral("2"));
}

// Run at 100 %, on a 192 dpi screen and with QT_SCALE_FACTOR=2: the boxes are placed in twips,
// the texts in points, and every text still fits its control, for the designed count and a
// million.
TEST_F(OptionsTest, NoTextIsCutOff) {
    // Each count gets a new dialog, with the cache box ticked so the count caption is shown and
    // measured, and the minimum at its upper bound 9.
    for (const char* count : {"9999", "1000000"}) {
        SCOPED_TRACE(count);
        library_.values.Settings[SettingItem::RecordsCached] = count;
        frmOptions dialog(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
        dialog.chkCache->setChecked(true);
        dialog.txtStk->setText(QStringLiteral("9"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Only under QT_SCALE_FACTOR is the device ratio checked, so a scaled run is known to have
        // really been scaled.
        if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
            EXPECT_DOUBLE_EQ(dialog.devicePixelRatioF(), std::atof(scale));
        }
        EXPECT_EQ(dialog.lblCache->text().toStdString(),
                  std::string("(") + count + " Records Cached)");
        // CutOffTexts lists the texts that do not fit their controls, and none may be listed.
        EXPECT_EQ(ovrin::testing::CutOffTexts(dialog), std::vector<std::string>{});
    }
}

// One layout throughout: every caption on the left with its box to its right, in a column of
// its frame; a click on a caption ticks its box; the minimum's box holds two digits; OK and
// Cancel stand under the whole dialog, at its right. Run at every scale.
TEST_F(OptionsTest, CaptionsLeftBoxesRightButtonsUnderTheWholeDialog) {
    frmOptions dialog(CompanyOptionsOf(library_.values), library_.store, library_.prompts);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Maps a widget's geometry into dialog coordinates, since captions and boxes sit inside
    // different frames.
    auto rect_in_dialog = [&](QWidget* widget) {
        return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    };
    struct Row {
        QLabel* caption;
        QWidget* box;
    };
    const Row main_rows[] = {{dialog.lblLabel[0], dialog.chkCache},
                             {dialog.lblLabel[1], dialog.cobField},
                             {dialog.lblLabel[2], dialog.chkDesc},
                             {dialog.lblLabel[3], dialog.txtStk}};
    const Row receiving_rows[] = {{dialog.lblReceiving[0], dialog.chkExact},
                                  {dialog.lblReceiving[1], dialog.txtBurst},
                                  {dialog.lblReceiving[2], dialog.txtReflex},
                                  {dialog.lblReceiving[3], dialog.chkToday}};
    for (const auto& rows : {main_rows, receiving_rows}) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(rows[i].caption->text().toStdString());
            QRect caption = rect_in_dialog(rows[i].caption);
            QRect box = rect_in_dialog(rows[i].box);
            EXPECT_GT(box.left(), caption.right());
            // Every box in a frame shares the left edge of that frame's first box.
            EXPECT_EQ(box.left(), rect_in_dialog(rows[0].box).left());  // one column
            // A caption and its box count as one row when their centres are less than one box
            // height apart.
            EXPECT_LT(std::abs(box.center().y() - caption.center().y()), box.height());
        }
    }
    // The price rule, longer than a number, takes the row under its caption, inside its frame.
    const QRect rule_caption = rect_in_dialog(dialog.lblReceiving[4]);
    const QRect rule = rect_in_dialog(dialog.txtRule);
    EXPECT_EQ(rule_caption.left(), rect_in_dialog(dialog.lblReceiving[0]).left());
    EXPECT_EQ(rule.left(), rule_caption.left());
    EXPECT_GT(rule.top(), rule_caption.bottom());
    EXPECT_LT(rule.right(), rect_in_dialog(dialog.fraReceiving).right());
    EXPECT_GE(rule.width(), dialog.txtRule->fontMetrics().horizontalAdvance(
                                QStringLiteral("markup=40 ending=.99")));
    // The check boxes carry no text of their own; their captions are the separate labels.
    for (QCheckBox* box : {dialog.chkCache, dialog.chkDesc, dialog.chkExact, dialog.chkToday})
        EXPECT_EQ(box->text(), QString());
    // The caption stands for its box.
    const bool ticked = dialog.chkExact->isChecked();
    QTest::mouseClick(dialog.lblReceiving[0], Qt::LeftButton);
    EXPECT_NE(dialog.chkExact->isChecked(), ticked);
    const bool cached = dialog.chkCache->isChecked();
    QTest::mouseClick(dialog.lblLabel[0], Qt::LeftButton);
    EXPECT_NE(dialog.chkCache->isChecked(), cached);

    // Two digits and the box's margins; the arrows stay against it.
    const int two_digits = dialog.txtStk->fontMetrics().horizontalAdvance(QStringLiteral("99"));
    // The 8 pixels allow for the line edit's margins on both sides of the two digits.
    EXPECT_GE(dialog.txtStk->width(), two_digits + 8);
    // QRect::right is left + width - 1, so an arrow's left edge one past it touches the box with
    // no gap.
    EXPECT_EQ(rect_in_dialog(dialog.updStk).left(), rect_in_dialog(dialog.txtStk).right() + 1);

    QRect buttons = rect_in_dialog(dialog.cmdOk).united(rect_in_dialog(dialog.cmdCancel));
    QRect frames = rect_in_dialog(dialog.fraMain).united(rect_in_dialog(dialog.fraReceiving));
    EXPECT_GT(buttons.top(), frames.bottom());
    EXPECT_LE(buttons.bottom(), dialog.height());
    EXPECT_GT(buttons.left(), rect_in_dialog(dialog.fraReceiving).left());  // under both frames'
    EXPECT_LE(buttons.right(), frames.right());                             // right end
    // The buttons' right edge lies within one OK-button width of the frames' right edge, so the
    // buttons stand at the right.
    EXPECT_GT(buttons.right(), frames.right() - dialog.cmdOk->width());
}

TEST(OptionsRulesTest, SelectionPositionsAndCaptions) {
    struct Case {
        const char* field;
        int position;
    };
    // Unknown field names, such as CUSTOM_9, and the empty name fall back to position 0, which is
    // None.
    for (const Case& c :
         {Case{"None", 0}, Case{"CUSTOM_1", 1}, Case{"CUSTOM_2", 2}, Case{"CUSTOM_3", 3},
          Case{"WEB_PUBLISH", 4}, Case{"CUSTOM_9", 0}, Case{"", 0}}) {
        EXPECT_EQ(SelectionFieldPosition(c.field), c.position) << c.field;
    }
    EXPECT_EQ(RecordsCachedCaption(0), "(0 Records Cached)");
    EXPECT_EQ(RecordsCachedCaption(1), "(1 Record Cached)");
    EXPECT_EQ(RecordsCachedCaption(2480), "(2480 Records Cached)");
    Settings settings;
    // Empty, negative, trailing-text and overflowing counts all read as 0.
    for (const char* damaged : {"", "-3", "12x", "99999999999999999999"}) {
        settings[SettingItem::RecordsCached] = damaged;
        EXPECT_EQ(settings.RecordsCached(), 0) << damaged;
    }
    // The minimum search length is read by its leading number, as a typed number is.
    const struct {
        const char* stored;
        int length;
    } lengths[] = {{"0", 1}, {"4x", 4}, {" 5", 5}, {"2.9", 2},
                   {"x", 1}, {"", 1},   {"-3", 1}, {"99999999999999999999", 1000}};
    // Results are floored at 1 and capped at 1000: "0", "-3", "x" and "" give 1, "2.9" stops at
    // the point and gives 2, and a number too large to hold gives 1000.
    for (const auto& c : lengths) {
        settings[SettingItem::MinSearchLength] = c.stored;
        EXPECT_EQ(settings.MinSearchLength(), c.length) << '"' << c.stored << '"';
    }
}

}  // namespace
}  // namespace ovrin
