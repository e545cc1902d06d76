/*
 * Runs a message box, a dialog or a pop-up menu modally; each call blocks in its own event loop
 * until answered.
 */
#include "modal_seam.h"

#include <QDialog>
#include <QMenu>

namespace ovrin::ui {

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text,
                                           const QString& title, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Messages carry data (versions, names, paths): never let it show as markup.
    box.setTextFormat(Qt::PlainText);
    // exec gives the pressed standard button as an int, which is cast back to its enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int ExecModal(QDialog& dialog) {
    return dialog.exec();
}

QAction* ExecPopupMenu(QMenu& menu, const QPoint& at) {
    // The chosen action, or null when the menu closes without a choice.
    return menu.exec(at);
}

}  // namespace ovrin::ui
