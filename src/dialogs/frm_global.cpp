/*
 * Shows the machine-wide switches as five tick boxes, each started from its stored value and
 * written back as "Y" or "N" when OK is pressed. The arrays kCaptions and kTips and the class's
 * kKeys run in parallel: entry i of each describes the same switch, so all three must keep the
 * same order and length. Cancel closes without writing anything, and Test only shows a message
 * without touching any setting.
 */
#include "frm_global.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/registry/settings_store.h"
#include "platform/ui/accessible.h"
#include "platform/ui/screen_fit.h"
#include "program_info.h"
#include "support/program_values.h"
#include "support/release_checks.h"
#include "support/settings_io.h"
#include "support/user_prompts.h"

namespace ovrin {

namespace {
// Captions shown beside the boxes; index i belongs with kKeys[i] and kTips[i].
constexpr const char* kCaptions[5] = {
    "Disable Quick Access Company Selection", "Disable Multiple Sage Window Detection",
    "Enable Application Object Path Detection", "Disable Internet RSS version checking",
    "Disable Internet Check for Updates"};
constexpr const char* kTips[5] = {
    "Tick this box to disable the Quick Access Sage Company Selection feature",
    "Tick this box to disable the detection of multiple copies of Sage 50 running.",
    "This option is normally used for Citrix or Terminal Server installations.",
    "Tick this box to disable the mechanism which shows a yellow light bulb icon when there is "
    "an update available for your software.",
    "Tick this box to disable the \"Check for Updates\" button or menu option."};
}  // namespace

frmGlobal::frmGlobal(registry::SettingsStore& store, UserPrompts& messages,
                     const SageSession& session, QWidget* parent)
    : QDialog(parent), store_(store), messages_(messages), session_(session) {
    setObjectName(QStringLiteral("frmGlobal"));
    ui::KeepInsideScreen(this);
    setWindowTitle(QStringLiteral("Global Options"));
    fraMain = new QGroupBox(QStringLiteral("Global Options"), this);
    fraMain->setObjectName(QStringLiteral("fraMain"));
    lblNote = new QLabel(
        QStringLiteral("These option will affect all the Ovrin software on this computer"), this);
    auto* grid = new QGridLayout(fraMain);
    // Row i of the grid holds box i and its label, so the on-screen order follows kKeys. A box
    // starts ticked when GlobalSwitchOn reports that stored switch as on.
    for (int i = 0; i < 5; ++i) {
        chkBox[i] = new QCheckBox(fraMain);
        chkBox[i]->setObjectName(QStringLiteral("chkBox"));
        chkBox[i]->setToolTip(QString::fromUtf8(kTips[i]));
        chkBox[i]->setChecked(GlobalSwitchOn(store, kKeys[i]));
        lblLabel[i] = new QLabel(QString::fromUtf8(kCaptions[i]), fraMain);
        lblLabel[i]->setObjectName(QStringLiteral("lblLabel"));
        lblLabel[i]->setToolTip(QString::fromUtf8(kTips[i]));
        ui::LabelControl(lblLabel[i], chkBox[i]);
        ui::ClickThrough(lblLabel[i], chkBox[i]);
        grid->addWidget(chkBox[i], i, 0);
        grid->addWidget(lblLabel[i], i, 1);
    }
    cmdTest = new QPushButton(QStringLiteral("Test"), this);
    cmdTest->setObjectName(QStringLiteral("cmdTest"));
    cmdTest->setToolTip(QStringLiteral(
        "Click this button to test that the Sage Application Object returns the Data Path and "
        "User Name of the instance of Sage 50 running in your current session"));
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setToolTip(
        QStringLiteral("Press this button to save any changes and close this window."));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(
        QStringLiteral("Press this button to close this window without saving any changes."));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdTest);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNote);
    layout->addWidget(fraMain);
    layout->addLayout(buttons);
    // The window is locked to its laid-out size only after every widget has been added, so it
    // cannot be resized.
    setFixedSize(sizeHint());

    connect(cmdTest, &QPushButton::clicked, this, &frmGlobal::cmdTest_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmGlobal::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Picks one of two fixed messages from the session's version text. A release whose major part is
// 29 or more, such as 30, gets the discontinued notice. Any lower release, or a text ParseRelease
// cannot read, gets the missing-object notice.
void frmGlobal::cmdTest_Click() {
    // No accounting program runs beside this one to hand over its application object.
    std::optional<Release> release = ParseRelease(session_.SageVersionText);
    messages_.Message(release && release->major >= 29
                          ? "Sage have discontinued the Application Object in Sage 50 v29 "
                            "and higher"
                          : "The Sage Application Object is Missing",
                      "Sage Application Object", MessageIcon::Information);
}

// Writes the switches in kKeys order and stops at the first failed save. The error is shown, the
// dialog stays open, and any switches written before it keep their new values. For example, a
// failure on the fourth key leaves the first three saved.
void frmGlobal::cmdOk_Click() {
    for (int i = 0; i < 5; ++i) {
        Status saved = store_.Save(kSharedAppName, registry::kGlobalSection, kKeys[i],
                                   chkBox[i]->isChecked() ? "Y" : "N");
        if (!saved) {
            messages_.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
            return;
        }
    }
    // Reached only when all five saves succeeded.
    accept();
}

}  // namespace ovrin
