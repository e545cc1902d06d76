#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

#include "every_dialog.h"
#include "platform/ui/twips.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "test_support/scripted_prompts.h"
#include "test_support/text_fits.h"

namespace ovrin {
namespace {

std::string Shown(const QSize& size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

class FixedSizeTest : public ovrin::testing::ScriptedLibraryTest {
  protected:
    FixedSizeTest() { library_.values.Session.SageDataPath = (home_ / "Accdata").string(); }

    // Shown as the program shows it: the user can neither grow nor shrink it.
    static void ExpectFixed(QDialog& dialog, const std::string& name) {
        if (!dialog.isVisible()) dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << name;
        EXPECT_EQ(Shown(dialog.minimumSize()), Shown(dialog.maximumSize())) << name;
        EXPECT_EQ(Shown(dialog.size()), Shown(dialog.minimumSize())) << name;
    }
};

// Every dialog opens inside the screen's free area, frame and all (at 200% on a 1280 x 800
// screen too); the document viewer, whose text scrolls, can be resized and opens as designed
// where the screen has room; the others are fixed.
TEST_F(FixedSizeTest, EveryDialogOpensInsideTheScreenAndOnlyTheViewerCanBeResized) {
    for (const auto& [name, make] : ovrin::testing::EveryDialog(library_, scripted_)) {
        std::unique_ptr<QDialog> dialog = make();
        if (!dialog->isVisible()) dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << name;
        QCoreApplication::processEvents();  // the fit after the frame
        const QRect free = dialog->screen()->availableGeometry();
        EXPECT_TRUE(free.contains(dialog->frameGeometry()))
            << name << ": " << Shown(dialog->frameGeometry().size()) << " at "
            << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " on "
            << Shown(free.size());
        if (name.rfind("frmHelp", 0) != 0) {
            ExpectFixed(*dialog, name);
            continue;
        }
        EXPECT_NE(Shown(dialog->minimumSize()), Shown(dialog->maximumSize())) << name;
        const QSize designed(ui::TwipsToPixels(10500, dialog.get()),
                             ui::TwipsToPixels(7800, dialog.get()));
        const QSize frame = dialog->frameGeometry().size() - dialog->size();
        EXPECT_EQ(Shown(dialog->size()), Shown(designed.boundedTo(free.size() - frame))) << name;
        // Its buttons and the tick box on screen, whatever the screen.
        for (QWidget* control : dialog->findChildren<QPushButton*>()) {
            if (!control->isVisible()) continue;
            const QRect at(control->mapToGlobal(QPoint(0, 0)), control->size());
            EXPECT_TRUE(free.contains(at)) << name << ": " << control->objectName().toStdString();
        }
    }
    EXPECT_TRUE(scripted_.told.empty()) << scripted_.told.front();
}

// With an 11 point desktop font, and a 14 point one, every dialog grows with the font: each
// caption and button text shows whole.
TEST_F(FixedSizeTest, EveryDialogFitsALargerDesktopFont) {
    const QFont desktop = QApplication::font();
    for (double points : {11.0, 14.0}) {
        SCOPED_TRACE(points);
        QFont larger = desktop;
        larger.setPointSizeF(points);
        QApplication::setFont(larger);
        for (const auto& [name, make] : ovrin::testing::EveryDialog(library_, scripted_)) {
            std::unique_ptr<QDialog> dialog = make();
            if (!dialog->isVisible()) dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << name;
            QCoreApplication::processEvents();
            EXPECT_EQ(ovrin::testing::CutOffTexts(*dialog), std::vector<std::string>{}) << name;
        }
    }
    QApplication::setFont(desktop);
    EXPECT_TRUE(scripted_.told.empty()) << scripted_.told.front();
}

TEST_F(FixedSizeTest, StaysFixedWhenWhatItShowsChanges) {
    // The data path dialog with and without its quick access list.
    ASSERT_TRUE(
        library_.store.Save(kSharedAppName, registry::kGlobalSection, "NoQuikList", "Y").ok());
    frmPath path(library_.installation, library_.Program(), library_.values.Session,
                 library_.prompts, scripted_);
    ExpectFixed(path, "frmPath without the quick access list");

    // The about dialog after a check finds a long version.
    auto long_version = [&] { library_.values.NewVersionText = "123456789.123456789.123456789"; };
    frmAbout about(
        {library_.installation, library_.Program(), library_.values.NewVersionText, long_version},
        library_.prompts, scripted_, OVRIN_DOCS_DIR);
    ExpectFixed(about, "frmAbout");
    QTest::mouseClick(about.cmdWebUpdate, Qt::LeftButton);
    ASSERT_TRUE(about.lblUpdate->text().contains(QStringLiteral("123456789.123456789")));
    QCoreApplication::processEvents();  // the layout takes the longer text
    ExpectFixed(about, "frmAbout after the check");
    EXPECT_GE(about.width(), about.lblUpdate->sizeHint().width());

    // The busy notice with a longer detail.
    frmPleaseWait notice;
    notice.ShowNotice(QStringLiteral("Short"));
    ExpectFixed(notice, "frmPleaseWait");
    notice.ShowNotice(QStringLiteral("A much longer detail that needs a wider notice than before"));
    ExpectFixed(notice, "frmPleaseWait with a longer detail");
    EXPECT_GE(notice.width(), notice.lblDetail->sizeHint().width());
}

}  // namespace
}  // namespace ovrin
