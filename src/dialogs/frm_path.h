#pragma once

#include <QDialog>
#include <vector>

#include "support/quick_access_list.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ovrin {

struct Library;
namespace ui {
class Prompts;
}

// Chooses the company: typed, browsed for, the installation's demo, practice or last company,
// or picked from the quick access list. OK leaves the folder in SageDataPath (and remembers it);
// Cancel leaves SageDataPath unchanged.
class frmPath : public QDialog {
    Q_OBJECT
  public:
    frmPath(Library& library, ui::Prompts& prompts, QWidget* parent = nullptr);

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

    Library& library_;
    ui::Prompts& prompts_;
    std::vector<QuickAccessCompany> quick_list_;
};

}  // namespace ovrin
