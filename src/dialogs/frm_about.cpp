/*
 * Builds the About dialog in code and keeps its update line current. The constructor makes
 * plain-text labels, link labels and buttons, lays them out, and wires EULA to a modal frmHelp and
 * Check for Update to the check callback. ShowUpdateState fills the caption through UpdateCaption
 * from the new version text and the last-check date. It runs on opening and after each check,
 * reading new_version_text through the reference in AboutSources, so a version the check finds
 * shows at once.
 */
#include "frm_about.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frm_global.h"
#include "frm_help.h"
#include "maker_links.h"
#include "platform/ui/bulb_icon.h"
#include "platform/ui/prompts.h"
#include "platform/ui/screen_fit.h"
#include "program_info.h"
#include "support/settings_io.h"

namespace ovrin {

namespace {
// Every label but the links shows its text as written: versions come from files and the feed.
QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    // Qt::PlainText stops Qt from guessing rich text, so a version string that holds markup is
    // shown as typed.
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}
}  // namespace

// A newer version outranks the last-check date, and with neither the caption invites a first
// check. For example, "2.1" with any date gives the install text naming 2.1.
std::string frmAbout::UpdateCaption(const std::string& new_version, const std::string& last_check) {
    if (!new_version.empty()) {
        return "UPDATE AVAILABLE Click this button to install " + new_version + " ==>";
    }
    if (!last_check.empty()) return "Last Update Check was " + last_check;
    return "Click this button to check that your program is up to date ==>";
}

// The sources hold references to the installation and the new version text, so both must outlive
// the dialog.
frmAbout::frmAbout(AboutSources sources, UserPrompts& prompts, ui::Prompts& screen,
                   const std::string& documents_folder, QWidget* parent)
    : QDialog(parent),
      sources_(std::move(sources)),
      prompts_(prompts),
      screen_(screen),
      folder_(documents_folder) {
    setObjectName(QStringLiteral("frmAbout"));
    ui::KeepInsideScreen(this);
    setWindowTitle(QStringLiteral("About"));
    lblTitle = Label(this, "lblTitle", QString::fromUtf8(kProgramTitle));
    QFont title = lblTitle->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.5);
    lblTitle->setFont(title);
    // An engine version that cannot be read shows as an empty SDO field instead of failing the
    // dialog.
    Result<std::string> engine = sources_.installation.EngineVersion();
    lblVersion = Label(this, "lblVersion",
                       QStringLiteral("Version: %1   SDO: %2")
                           .arg(QString::fromUtf8(kVersionText),
                                QString::fromStdString(engine ? engine.value() : "")));
    lblRegion = Label(this, "lblRegion", QStringLiteral("Region: UK"));
    lblCopyright =
        Label(this, "lblCopyright",
              QStringLiteral("Copyright \u00A9 2026 Ovrin Software. All rights reserved."));
    lblTrade = Label(this, "lblTrade",
                     QStringLiteral("Sage and Sage 50 are trademarks of their owners, used here "
                                    "only to name the data this program works with."));
    lblTrade->setWordWrap(true);
    Image1 = Label(this, "Image1", QString());
    Image1->setPixmap(ui::BulbPixmap(QColor(255, 220, 40)));
    lblWb = Label(this, "lblWb", QStringLiteral("Web:"));
    lblWeb = MakerLink(this, "lblWeb", QString::fromUtf8(kMakerWebSite),
                       QString::fromUtf8(kMakerWebSite));
    lblEm = Label(this, "lblEm", QStringLiteral("Email:"));
    lblEmail = MakerLink(this, "lblEmail", QString::fromUtf8(kMakerEmail),
                         QStringLiteral("mailto:") + QString::fromUtf8(kMakerEmail));
    lblHp = Label(this, "lblHp", QStringLiteral("Help:"));
    lblHlp = MakerLink(this, "lblHlp", QStringLiteral("Ovrin Installation Notes"),
                       QString::fromUtf8(kInstallationNotesPage));
    lblLg = Label(this, "lblLg", QStringLiteral("Legal:"));
    lblPnote = MakerLink(this, "lblPnote", QStringLiteral("Privacy Notice"),
                         QString::fromUtf8(kPrivacyNoticePage));
    cmdEula = new QPushButton(QStringLiteral("EULA"), this);
    cmdEula->setObjectName(QStringLiteral("cmdEula"));
    cmdEula->setToolTip(
        QStringLiteral("Click this button to view the End User Licence Agreement (EULA)"));
    cmdWebUpdate = new QPushButton(QStringLiteral("Check for Update"), this);
    cmdWebUpdate->setObjectName(QStringLiteral("cmdWebUpdate"));
    cmdWebUpdate->setToolTip(QStringLiteral(
        "Click this button to check whether there are any updates available for this program.  "
        "If there are they will be installed automatically."));
    lblUpdate = Label(this, "lblUpdate", QString());
    cmdOK = new QPushButton(QStringLiteral("Exit"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(QStringLiteral("Click this button to close the About dialog"));
    cmdOK->setDefault(true);

    auto* links = new QGridLayout;
    // Each pair is a caption and its link, put in columns 0 and 1 of one grid row.
    const std::pair<QLabel*, QLabel*> rows[] = {
        {lblWb, lblWeb}, {lblEm, lblEmail}, {lblHp, lblHlp}, {lblLg, lblPnote}};
    for (int i = 0; i < 4; ++i) {
        links->addWidget(rows[i].first, i, 0);
        links->addWidget(rows[i].second, i, 1);
    }
    auto* head = new QHBoxLayout;
    head->addWidget(Image1);
    auto* titles = new QVBoxLayout;
    for (QLabel* label : {lblTitle, lblVersion, lblRegion, lblCopyright})
        titles->addWidget(label);
    head->addLayout(titles);
    auto* update = new QHBoxLayout;
    // Stretch factor 1 gives the caption the spare width and keeps the button at its own size.
    update->addWidget(lblUpdate, 1);
    update->addWidget(cmdWebUpdate);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdEula);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(lblTrade);
    layout->addLayout(links);
    layout->addLayout(update);
    layout->addLayout(buttons);
    // Fixed to what it shows; it grows with the update text and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The button is off when there is no check to run or when the program-wide NoUpCheck switch is
    // on.
    cmdWebUpdate->setEnabled(sources_.check_for_update != nullptr &&
                             !GlobalSwitchOn(sources_.program.store(), "NoUpCheck"));
    // It opens on Exit, its default button, rather than on the first link.
    cmdOK->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdEula, &QPushButton::clicked, this, [this] {
        // The EULA dialog is a local, so screen_.Run must be done with it before the lambda
        // returns.
        frmHelp eula(prompts_, screen_, folder_, frmHelp::Mode::Eula, this);
        screen_.Run(eula);
    });
    connect(cmdWebUpdate, &QPushButton::clicked, this, [this] {
        // The check runs first, so ShowUpdateState reads what it left in the new version text and
        // the program section.
        sources_.check_for_update();
        ShowUpdateState();
    });
    ShowUpdateState();
}

void frmAbout::ShowUpdateState() {
    lblUpdate->setText(QString::fromStdString(
        UpdateCaption(sources_.new_version_text, sources_.program.Text(kLastVersionCheckKey))));
}

}  // namespace ovrin
