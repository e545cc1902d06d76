#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovrin {

struct SageSession;

// The sign-in dialog: leaves the user name and password in the session, or sets LoginCancelled.
class frmLogin : public QDialog {
    Q_OBJECT
  public:
    frmLogin(SageSession& session, QWidget* parent = nullptr);

    QLabel* lblCompany;
    QLabel* lblLabels[2];
    QLineEdit* txtUsercode;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void reject() override;

  private:
    void cmdOK_Click();

    SageSession& session_;
};

}  // namespace ovrin
