#pragma once

#include <QDialog>
#include <vector>

#include "platform/sdo/installation.h"
#include "support/program_section.h"
#include "support/program_values.h"
#include "support/quick_access_list.h"
#include "support/user_prompts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ovrin {

namespace ui {
class Prompts;
}

// Chooses the company: typed, browsed for, the installation's demo, practice or last company,
// or picked from the quick access list. OK checks the company's surroundings, leaves the folder
// in session's SageDataPath and remembers it in the program's section; Cancel leaves
// SageDataPath unchanged. What the library has to say goes through prompts, the dialog's own
// messages through screen.
class frmPath : public QDialog {
    Q_OBJECT
  public:
    frmPath(const sdo::Installation& installation, ProgramSection program, SageSession& session,
            UserPrompts& prompts, ui::Prompts& screen, QWidget* parent = nullptr);

    QLabel* lblCompany;
    QLineEdit* txtCompany;
    QLabel* lblPath;
    QLineEdit* txtPath;
    QLabel* lblVer;
    QLineEdit* txtVer;
    QPushButton* cmdBrowse;
    QPushButton* cmdDemo;
    QPushButton* cmdPractice;
    QPushButton* cmdLast;
    QPushButton* cmdAdd;
    QPushButton* cmdAll;
    QLabel* lblQAL;
    QTreeWidget* lviMain;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    static constexpr const char* kBrowseFilter = "Sage Data Files (Setup.dta)|setup.dta";

  private:
    void ShowPath(const QString& path);
    void txtPath_Change();
    void cmdBrowse_Click();
    void cmdAdd_Click();
    void cmdAll_Click();
    void cmdOk_Click();
    void lviMain_Click();
    void FillQuickList();
    int QuickListIndex(const std::string& path) const;

    const sdo::Installation& installation_;
    ProgramSection program_;
    SageSession& session_;
    UserPrompts& prompts_;
    ui::Prompts& screen_;
    std::vector<QuickAccessCompany> quick_list_;
};

}  // namespace ovrin
