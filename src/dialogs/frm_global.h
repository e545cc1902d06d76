#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ovrin {

namespace registry {
class SettingsStore;
}
class UserPrompts;
struct SageSession;

// The switches every Ovrin add-on on this computer shares, kept in "GlobalSettings".
class frmGlobal : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kKeys[5] = {"NoQuikList", "NoMultiWin", "UseAppObj", "NoInternet",
                                             "NoUpCheck"};

    // The session tells which accounts version the Test button judges the switches for.
    frmGlobal(registry::SettingsStore& store, UserPrompts& messages, const SageSession& session,
              QWidget* parent = nullptr);

    QGroupBox* fraMain;
    QLabel* lblNote;
    QCheckBox* chkBox[5];
    QLabel* lblLabel[5];
    QPushButton* cmdTest;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

  private:
    void cmdTest_Click();
    void cmdOk_Click();

    registry::SettingsStore& store_;
    UserPrompts& messages_;
    const SageSession& session_;
};

}  // namespace ovrin
