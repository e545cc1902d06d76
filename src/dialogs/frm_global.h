#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ovrin {

struct Library;

// The switches every Ovrin add-on on this computer shares, kept in "GlobalSettings".
class frmGlobal : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kKeys[5] = {"NoQuikList", "NoMultiWin", "UseAppObj", "NoInternet",
                                             "NoUpCheck"};

    frmGlobal(Library& library, QWidget* parent = nullptr);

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

    Library& library_;
};

}  // namespace ovrin
