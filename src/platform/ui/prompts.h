#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QString>

class QDialog;
class QMenu;
class QAction;
class QWidget;

namespace ovrin::ui {

// Every message box, question, modal dialog and pop-up menu the program shows goes through one
// of these. The running program shows them on screen (ScreenPrompts); a test answers them from a
// script it wrote before acting, and fails on any it did not expect.
class Prompts {
  public:
    virtual ~Prompts() = default;
    // A message box with these buttons; the button the user pressed.
    virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& text,
                                            const QString& title, QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons) = 0;
    // A dialog, modally; its result.
    virtual int Run(QDialog& dialog) = 0;
    // The pop-up menu at a screen position; the entry chosen, or none.
    virtual QAction* Run(QMenu& menu, const QPoint& at) = 0;

    void Tell(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon) {
        Ask(parent, text, title, icon, QMessageBox::Ok);
    }
};

class ScreenPrompts : public Prompts {
  public:
    QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, const QString& title,
                                    QMessageBox::Icon icon,
                                    QMessageBox::StandardButtons buttons) override;
    int Run(QDialog& dialog) override;
    QAction* Run(QMenu& menu, const QPoint& at) override;
};

}  // namespace ovrin::ui
