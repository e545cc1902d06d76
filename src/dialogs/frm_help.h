#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace ovrin {

class UserPrompts;
namespace ui {
class Prompts;
}

// The document viewer: Help.rtf or Eula.rtf from the program folder, read-only, with printing.
// In agreement mode it shows the licence with a tick box; Agreed() tells the outcome.
class frmHelp : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Help, Eula, Agreement };
    frmHelp(UserPrompts& messages, ui::Prompts& prompts, const std::string& documents_folder,
            Mode mode, QWidget* parent = nullptr);

    bool Agreed() const;
    bool ShowingEula() const { return showing_eula_; }

    QTextEdit* rtbHelp;
    QPushButton* cmdEula;
    QPushButton* cmdPrint;
    QPushButton* cmdExit;
    QWidget* picAgree;
    QCheckBox* chkAgree;
    QLabel* lblAgree;
    QLabel* lblTick;
    QLabel* lblPnote;

  private:
    void ShowDocument(bool eula);
    void cmdEula_Click();
    void cmdPrint_Click();

    UserPrompts& messages_;
    ui::Prompts& prompts_;
    std::string folder_;
    bool showing_eula_ = false;
};

// "Sorry - The help file <folder>/Help.rtf is missing."
std::string MissingHelpMessage(const std::string& documents_folder);

}  // namespace ovrin
