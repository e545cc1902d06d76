/*
 * ScreenPrompts is the Prompts that shows each prompt on screen. Each call blocks modally until
 * the user answers and returns that answer, building the message box the same way ShowMessageBox
 * does.
 */
#include "prompts.h"

#include <QDialog>
#include <QMenu>

namespace ovrin::ui {

QMessageBox::StandardButton ScreenPrompts::Ask(QWidget* parent, const QString& text,
                                               const QString& title, QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Messages carry data (versions, names, paths): never let it show as markup.
    box.setTextFormat(Qt::PlainText);
    // exec returns the pressed standard button as an int.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int ScreenPrompts::Run(QDialog& dialog) {
    return dialog.exec();
}

QAction* ScreenPrompts::Run(QMenu& menu, const QPoint& at) {
    // Null when the user closes the menu without picking an entry.
    return menu.exec(at);
}

}  // namespace ovrin::ui
