#include "dialogs/qt_prompts.h"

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
    QtPrompts prompts;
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

}  // namespace
}  // namespace ovrin
