#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace ovrin {

struct Library;
namespace ui {
class Prompts;
}

// The program's version, the engine's, the maker's links, the licence and the update check.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    // check_for_update runs the version check; without one the button is disabled.
    frmAbout(Library& library, ui::Prompts& prompts, const std::string& documents_folder,
             std::function<void()> check_for_update, QWidget* parent = nullptr);

    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblRegion;
    QLabel* lblCopyright;
    QLabel* lblTrade;
    QLabel* Image1;
    QLabel* lblWb;
    QLabel* lblWeb;
    QLabel* lblEm;
    QLabel* lblEmail;
    QLabel* lblHp;
    QLabel* lblHlp;
    QLabel* lblLg;
    QLabel* lblPnote;
    QPushButton* cmdEula;
    QPushButton* cmdWebUpdate;
    QLabel* lblUpdate;
    QPushButton* cmdOK;

    // The text beside "Check for Update" for the program-wide state.
    static std::string UpdateCaption(const std::string& new_version, const std::string& last_check);

  private:
    void ShowUpdateState();

    Library& library_;
    ui::Prompts& prompts_;
    std::string folder_;
    std::function<void()> check_for_update_;
};

}  // namespace ovrin
