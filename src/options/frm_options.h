#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "options_rules.h"
#include "platform/registry/settings_store.h"
#include "support/user_prompts.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ovrin {

namespace ui {
class UpDown;
}

// The product-list options of the open company. OK saves them; Cancel saves nothing (the
// first-run defaults written on opening stay saved).
class frmOptions : public QDialog {
    Q_OBJECT
  public:
    // Gives the company a new price rule (its text, checked; "" for none).
    using PriceRuleSaver = std::function<Status(const std::string& rule)>;

    // The options are saved to their place; a failed save is told through prompts. The
    // company's price rule is given to the company through save_rule; without one it is shown
    // but cannot be changed.
    frmOptions(CompanyOptions options, registry::SettingsStore& store, UserPrompts& prompts,
               QWidget* parent = nullptr, PriceRuleSaver save_rule = nullptr);

    QGroupBox* fraMain;
    QLabel* lblLabel[4];
    QCheckBox* chkCache;
    QLabel* lblCache;
    QComboBox* cobField;
    QCheckBox* chkDesc;
    QLineEdit* txtStk;
    ui::UpDown* updStk;
    QGroupBox* fraReceiving;
    // Captions of the receiving options: exact code, keystroke burst, reflex Enter, today's,
    // the company's price rule.
    QLabel* lblReceiving[5];
    QCheckBox* chkExact;
    QLineEdit* txtBurst;
    QLineEdit* txtReflex;
    QCheckBox* chkToday;
    QLineEdit* txtRule;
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
    // A changed price rule, checked and given to the company; false when it cannot be.
    bool SavePriceRule();
    void updStk_Stepped(int direction);

    CompanyOptions options_;
    registry::SettingsStore& store_;
    UserPrompts& prompts_;
    PriceRuleSaver save_rule_;
};

}  // namespace ovrin
