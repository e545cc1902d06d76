#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ovrin {

struct Library;
namespace ui {
class UpDown;
}

// The product-list options of the open company. OK saves them; Cancel saves nothing (the
// first-run defaults written on opening stay saved).
class frmOptions : public QDialog {
    Q_OBJECT
  public:
    frmOptions(Library& library, QWidget* parent = nullptr);

    QGroupBox* fraMain;
    QLabel* lblLabel[4];
    QCheckBox* chkCache;
    QLabel* lblCache;
    QComboBox* cobField;
    QCheckBox* chkDesc;
    QLineEdit* txtStk;
    ui::UpDown* updStk;
    QGroupBox* fraReceiving;
    // Captions of the receiving options: exact code, keystroke burst, reflex Enter, today's.
    QLabel* lblReceiving[4];
    QCheckBox* chkExact;
    QLineEdit* txtBurst;
    QLineEdit* txtReflex;
    QCheckBox* chkToday;
    QWidget* picButtons;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

  private:
    // The controls' font: the designed size, smaller until the captions fit their places.
    QFont BodyFont();
    void BuildOptionsFrame(const QFont& bold, const QFont& body);
    // The receiving settings beside the designed frame; the dialog takes the width they need.
    void BuildReceivingFrame(const QFont& bold, const QFont& body);
    void BuildButtons();
    void ConnectControls();
    void Form_Load();
    void chkCache_Click();
    void cmdOk_Click();
    void updStk_Stepped(int direction);

    Library& library_;
};

}  // namespace ovrin
