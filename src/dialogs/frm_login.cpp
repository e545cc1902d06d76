/*
 * Builds the sign-in window, headed with the company name derived from the session's data path,
 * with the user name filled in from the session. OK copies the entries into the session and clears
 * LoginCancelled. Every other way out goes through reject, which sets it. Both paths wipe the
 * password box before the window closes.
 */
#include "frm_login.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/accessible.h"
#include "platform/ui/screen_fit.h"
#include "support/program_values.h"
#include "support/sage_session.h"

namespace ovrin {

frmLogin::frmLogin(SageSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("frmLogin"));
    ui::KeepInsideScreen(this);
    setWindowTitle(QStringLiteral("Login"));
    std::string company = CompanyDisplayName(session.SageDataPath);
    // When CompanyDisplayName gives an empty string, the heading falls back to a placeholder.
    lblCompany = new QLabel(
        company.empty() ? QStringLiteral("Company Name") : QString::fromStdString(company), this);
    lblCompany->setObjectName(QStringLiteral("lblCompany"));
    QFont bold = lblCompany->font();
    bold.setBold(true);
    lblCompany->setFont(bold);
    lblLabels[0] = new QLabel(QStringLiteral("User Name"), this);
    lblLabels[1] = new QLabel(QStringLiteral("Password"), this);
    txtUsercode = new QLineEdit(QString::fromStdString(session.SageUserName), this);
    txtUsercode->setObjectName(QStringLiteral("txtUsercode"));
    txtUsercode->setToolTip(QStringLiteral("Enter a Sage Line 50 User Name in this box. "));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setToolTip(QStringLiteral("Enter the Sage Line 50 password in this box."));
    ui::LabelControl(lblLabels[0], txtUsercode);
    ui::LabelControl(lblLabels[1], txtPassword);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(QStringLiteral("Press this button to Log On to the program."));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Press this button to exit without logging on."));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblCompany, 0, 0, 1, 2);
    grid->addWidget(lblLabels[0], 1, 0);
    grid->addWidget(txtUsercode, 1, 1);
    grid->addWidget(lblLabels[1], 2, 0);
    grid->addWidget(txtPassword, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // Fixed size, at least 320 pixels wide even when the size hint is narrower.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
    setTabOrder(txtUsercode, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    // With a remembered user name, the cursor goes straight to the password.
    if (!txtUsercode->text().isEmpty()) txtPassword->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    // Connects to the overriding reject, so Cancel sets the cancelled flag just as Escape does.
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::reject);
}

void frmLogin::cmdOK_Click() {
    SageSession& session = session_;
    // The user name is trimmed, but the password is kept exactly as typed, spaces included.
    session.SageUserName = txtUsercode->text().trimmed().toStdString();
    session.SagePassword = txtPassword->text().toStdString();
    session.LoginCancelled = false;
    // Cleared after copying, so the password no longer sits in the widget once the dialog closes.
    txtPassword->clear();
    accept();
}

// Cancel, Escape and the window's close button alike.
void frmLogin::reject() {
    session_.LoginCancelled = true;
    txtPassword->clear();
    QDialog::reject();
}

}  // namespace ovrin
