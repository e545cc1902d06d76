#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QString>

class QDialog;
class QMenu;
class QAction;
class QWidget;

namespace ovrin::ui {

// Every message box, modal dialog and pop-up menu of the program goes through these, so that a
// test answers them by finding QApplication::activeModalWidget() / activePopupWidget() from a
// queued call, exactly as a user would, and nothing else changes between tests and the program.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text,
                                           const QString& title, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok);
int ExecModal(QDialog& dialog);
QAction* ExecPopupMenu(QMenu& menu, const QPoint& at);

}  // namespace ovrin::ui
