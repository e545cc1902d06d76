#include "dialogs/qt_prompts.h"
#include "platform/ui/prompts.h"
#include "test_support/scripted_prompts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace ovrin {
namespace {

// Messages carry data (versions from the feed, company names, paths): whatever it holds shows as
// written, never as a link or formatting.
TEST(QtPromptsTest, MessagesShowTheirTextAsWritten) {
    const QString text = QStringLiteral(
        "Version 9.9.9 <a href=\"https://evil.example\">here</a> can be downloaded <b>now</b>");
    ui::ScreenPrompts screen;
    QtPrompts prompts(screen);
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    // Answered from the queue, once the box is up.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        shown = box->text();
        box->accept();
    });
    prompts.Message(text.toStdString(), "Title", MessageIcon::Information);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

// The tests' script fails at once on a question nobody answered, naming it, and at the end on an
// answer nobody asked for.
TEST(QtPromptsTest, ScriptFailsOnUnscriptedAndUnusedAnswers) {
    ovrin::testing::ScriptedPrompts script;
    QtPrompts prompts(script);
    EXPECT_NONFATAL_FAILURE(prompts.Message("Disk full", "Title", MessageIcon::Exclamation),
                            "message box \"Disk full\"");
    script.Press(QMessageBox::Ok);
    EXPECT_NONFATAL_FAILURE(script.Verify(), "never asked for");
    script.Press(QMessageBox::Cancel);
    EXPECT_FALSE(prompts.Confirm("Go on?", "Title"));
    EXPECT_EQ(script.told.back(), "Title|Go on?");
}

}  // namespace
}  // namespace ovrin
