#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "platform/sdo/installation.h"
#include "support/program_section.h"
#include "support/user_prompts.h"

class QLabel;
class QPushButton;

namespace ovrin {

namespace ui {
class Prompts;
}

// What the about box reads beyond its own texts, and the update check it can run.
struct AboutSources {
    const sdo::Installation& installation;   // the engine's version
    ProgramSection program;                  // when the version was last checked
    const std::string& new_version_text;     // what the last check found; "" for nothing newer
    std::function<void()> check_for_update;  // without one the button is disabled
};

// The program's version, the engine's, the maker's links, the licence and the update check.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    frmAbout(AboutSources sources, UserPrompts& prompts, ui::Prompts& screen,
             const std::string& documents_folder, QWidget* parent = nullptr);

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

    AboutSources sources_;
    UserPrompts& prompts_;
    ui::Prompts& screen_;
    std::string folder_;
};

}  // namespace ovrin
