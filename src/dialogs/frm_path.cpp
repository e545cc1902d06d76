/*
 * Lets the user pick the company data folder and, on OK, stores it in the session and in the
 * program's settings. The folder can be typed, browsed for, taken from the installation's demo,
 * practice or last-used company, or chosen from a row of the quick access list. Every change of
 * the path box goes through txtPath_Change, which reads the company name and data version from the
 * folder and flips the Add/Remove button. The quick access list lives in quick_list_, is saved to
 * the settings store after each edit and is redrawn by FillQuickList. The whole list is hidden
 * when the machine-wide NoQuikList switch is on.
 */
#include "frm_path.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/sdo/company_file.h"
#include "platform/ui/accessible.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/twips.h"
#include "program_info.h"
#include "support/environment_checks.h"
#include "support/library_startup.h"
#include "support/settings_io.h"

namespace ovrin {

namespace {
QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setToolTip(QString::fromUtf8(tip));
    return button;
}

// Strips every trailing slash or backslash but never empties a one-character path: "C:\Data\"
// gives "C:\Data", while "/" stays "/". Paths are compared as exact strings, so this makes a
// folder typed with or without a final separator count as the same folder.
std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The major version of a release text ("31.0.378.0" gives "31").
std::string Major(const std::string& version) {
    // With no dot, find returns npos and the whole text comes back.
    return version.substr(0, version.find('.'));
}
}  // namespace

frmPath::frmPath(const sdo::Installation& installation, ProgramSection program,
                 SageSession& session, UserPrompts& prompts, ui::Prompts& screen, QWidget* parent)
    : QDialog(parent),
      installation_(installation),
      program_(std::move(program)),
      session_(session),
      prompts_(prompts),
      screen_(screen) {
    setObjectName(QStringLiteral("frmPath"));
    ui::KeepInsideScreen(this);
    setWindowTitle(QString::fromUtf8(kProgramTitle) + QStringLiteral(" - Sage Data Path"));
    lblCompany = new QLabel(QStringLiteral("Company"), this);
    txtCompany = new QLineEdit(this);
    lblPath = new QLabel(QStringLiteral("Sage Path"), this);
    txtPath = new QLineEdit(this);
    lblVer = new QLabel(QStringLiteral("Version"), this);
    txtVer = new QLineEdit(this);
    txtCompany->setObjectName(QStringLiteral("txtCompany"));
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtVer->setObjectName(QStringLiteral("txtVer"));
    txtCompany->setReadOnly(true);
    txtVer->setReadOnly(true);
    txtVer->setMaximumWidth(txtVer->fontMetrics().horizontalAdvance(QStringLiteral("WW99WW99")));
    cmdBrowse =
        Button(this, "cmdBrowse", "Browse", "Click this button to browse for the Sage data path.");
    cmdDemo = Button(this, "cmdDemo", "Demo",
                     "Click this button to load the path to the Sage Demo Data.");
    cmdPractice = Button(this, "cmdPractice", "Practice",
                         "Click this button to load the path to the Sage Practice Data.");
    cmdLast = Button(this, "cmdLast", "Last",
                     "Click this button to load the path to the Last Company that was accessed "
                     "by Sage on this computer.");
    cmdAdd = Button(this, "cmdAdd", "Add", "");
    cmdAll = Button(this, "cmdAll", "Get All",
                    "Click this button to add all your companies to the quick access company "
                    "selection list");
    lblQAL = new QLabel(QStringLiteral("Quick Access List"), this);
    lviMain = new QTreeWidget(this);
    lviMain->setObjectName(QStringLiteral("lviMain"));
    lviMain->setRootIsDecorated(false);
    lviMain->setHeaderLabels(
        {QStringLiteral("Company Name"), QStringLiteral("Version"), QStringLiteral("Data Path")});
    lviMain->header()->setStretchLastSection(true);
    ui::LabelControl(lblCompany, txtCompany);
    ui::LabelControl(lblPath, txtPath);
    ui::LabelControl(lblVer, txtVer);
    ui::LabelControl(lblQAL, lviMain);
    cmdOk = Button(this, "cmdOk", "OK", "Click this button to use the path entered above.");
    cmdOk->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", "Cancel",
                       "Click this button to exit this dialog without making any changes.");

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblCompany, 0, 0);
    grid->addWidget(txtCompany, 0, 1, 1, 3);
    grid->addWidget(lblPath, 1, 0);
    grid->addWidget(txtPath, 1, 1, 1, 3);
    grid->addWidget(lblVer, 2, 0);
    grid->addWidget(txtVer, 2, 1);
    auto* sources = new QHBoxLayout;
    for (QPushButton* button : {cmdBrowse, cmdDemo, cmdPractice, cmdLast})
        sources->addWidget(button);
    grid->addLayout(sources, 3, 0, 1, 4);
    grid->addWidget(lblQAL, 4, 0, 1, 2);
    auto* quick = new QHBoxLayout;
    quick->addStretch();
    quick->addWidget(cmdAdd);
    quick->addWidget(cmdAll);
    grid->addLayout(quick, 4, 2, 1, 2);
    grid->addWidget(lviMain, 5, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 4);

    // The machine-wide switch that turns the quick access list off.
    bool quick_list_on = !GlobalSwitchOn(program_.store(), "NoQuikList");
    // The list, its label and both of its buttons are shown or hidden together.
    for (QWidget* widget : std::initializer_list<QWidget*>{lblQAL, lviMain, cmdAdd, cmdAll}) {
        widget->setVisible(quick_list_on);
    }
    // Fixed-size; the room for the quick access list only while it is shown.
    setFixedSize(sizeHint().expandedTo(
        QSize(ui::TwipsToPixels(9600, this), quick_list_on ? ui::TwipsToPixels(5700, this) : 0)));
    Result<std::vector<sdo::InstalledCompany>> companies = installation_.Companies();
    Result<std::string> version = installation_.ProgramVersion();
    if (companies && version) {
        cmdAll->setToolTip(QStringLiteral("Click this button to add all %1 of your v%2 companies "
                                          "to the quick access company selection list")
                               .arg(companies->size())
                               .arg(ui::ToQt(Major(version.value()))));
    }

    connect(txtPath, &QLineEdit::textChanged, this, &frmPath::txtPath_Change);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmPath::cmdBrowse_Click);
    connect(cmdDemo, &QPushButton::clicked, this,
            [this] { ShowPath(ui::ToQt(installation_.DemoCompany().string())); });
    connect(cmdPractice, &QPushButton::clicked, this,
            [this] { ShowPath(ui::ToQt(installation_.PracticeCompany().string())); });
    connect(cmdLast, &QPushButton::clicked, this, [this] {
        // When the last-used path cannot be read, the box is emptied rather than left unchanged.
        Result<std::string> last = installation_.LastDataPath();
        ShowPath(ui::ToQt(last ? WithoutTrailingSeparator(last.value()) : ""));
    });
    connect(cmdAdd, &QPushButton::clicked, this, &frmPath::cmdAdd_Click);
    connect(cmdAll, &QPushButton::clicked, this, &frmPath::cmdAll_Click);
    connect(lviMain, &QTreeWidget::itemClicked, this, &frmPath::lviMain_Click);
    // From the keyboard: Enter on a row takes its path (and then presses OK, the default).
    connect(lviMain, &QTreeWidget::itemActivated, this, &frmPath::lviMain_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmPath::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Loaded before the first ShowPath, so the txtPath_Change it triggers can already tell whether
    // the starting path is listed.
    quick_list_ = LoadQuickAccessList(program_.store());
    FillQuickList();
    ShowPath(ui::ToQt(session_.SageDataPath));
    // Called directly because setText emits textChanged only when the text changes. With an empty
    // session path, the box stays empty and no signal fires, so the company, version and Add
    // button would otherwise stay unset.
    txtPath_Change();
}

void frmPath::ShowPath(const QString& path) {
    txtPath->setText(path);
}

// Exact, case-sensitive match on the stored path; returns -1 when absent, and the first match when
// a path is listed twice.
int frmPath::QuickListIndex(const std::string& path) const {
    for (std::size_t i = 0; i < quick_list_.size(); ++i) {
        if (quick_list_[i].path == path) return static_cast<int>(i);
    }
    return -1;
}

// Runs on each keystroke, so the folder is read afresh every time. The button reads Remove for a
// listed path and Add otherwise. It stays enabled for a listed path whose folder can no longer be
// read, so a stale entry can still be removed, but Add needs a readable company.
void frmPath::txtPath_Change() {
    std::string path = WithoutTrailingSeparator(txtPath->text().toStdString());
    Result<sdo::CompanySummary> summary = sdo::ReadCompanySummary(path);
    txtCompany->setText(summary ? ui::ToQt(summary->name) : QString());
    txtVer->setText(summary ? ui::ToQt(summary->data_version) : QString());
    bool listed = QuickListIndex(path) >= 0;
    cmdAdd->setText(listed ? QStringLiteral("Remove") : QStringLiteral("Add"));
    cmdAdd->setToolTip(QStringLiteral("Click this button to ") +
                       (listed ? QStringLiteral("remove this company from")
                               : QStringLiteral("add this company to")) +
                       QStringLiteral(" your quick access company selection list"));
    cmdAdd->setEnabled(listed || summary.ok());
}

void frmPath::cmdBrowse_Click() {
    QFileDialog CommonDialog1(this, QStringLiteral("Sage Data Path"), txtPath->text());
    CommonDialog1.setObjectName(QStringLiteral("CommonDialog1"));
    CommonDialog1.setOption(QFileDialog::DontUseNativeDialog);
    // The user picks a file inside the company folder; the folder holding that file becomes the
    // path.
    CommonDialog1.setFileMode(QFileDialog::ExistingFile);
    ui::ShowFilesByNameOnly(CommonDialog1);
    // The filter is written as description|pattern; Qt wants "description (pattern)".
    QString filter = QString::fromUtf8(kBrowseFilter);
    // For example, "Data files|*.dta" becomes "Data files (*.dta)"; anything after a second | is
    // dropped.
    CommonDialog1.setNameFilter(filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (") +
                                filter.section(QLatin1Char('|'), 1, 1) + QStringLiteral(")"));
    if (screen_.Run(CommonDialog1) != QDialog::Accepted) return;
    QStringList chosen = CommonDialog1.selectedFiles();
    if (!chosen.isEmpty()) ShowPath(QFileInfo(chosen.front()).absolutePath());
}

// Rebuilds every row from quick_list_, reading each folder again for its version. A folder that
// cannot be read shows a blank version but keeps its row.
void frmPath::FillQuickList() {
    lviMain->clear();
    for (const QuickAccessCompany& company : quick_list_) {
        Result<sdo::CompanySummary> summary = sdo::ReadCompanySummary(company.path);
        auto* row = new QTreeWidgetItem(lviMain);
        row->setText(0, ui::ToQt(company.name));
        row->setText(1, summary ? ui::ToQt(summary->data_version) : QString());
        row->setText(2, ui::ToQt(company.path));
    }
}

// Toggles the path in the list: it is removed when listed, otherwise added under the name the
// company box shows. A failed save is reported, but the edited list is still kept and shown. The
// refresh at the end flips the button back between Add and Remove.
void frmPath::cmdAdd_Click() {
    std::string path = WithoutTrailingSeparator(txtPath->text().toStdString());
    int index = QuickListIndex(path);
    if (index >= 0) {
        quick_list_.erase(quick_list_.begin() + index);
    } else {
        quick_list_.push_back({txtCompany->text().toStdString(), path});
    }
    Status saved = SaveQuickAccessList(program_.store(), quick_list_);
    if (!saved) prompts_.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
    FillQuickList();
    txtPath_Change();
}

// Appends each installed company whose path is not yet listed, after the existing rows and in the
// installation's order. Existing entries are never removed or renamed, and nothing happens when
// the company list cannot be read.
void frmPath::cmdAll_Click() {
    Result<std::vector<sdo::InstalledCompany>> companies = installation_.Companies();
    if (!companies) return;
    for (const sdo::InstalledCompany& company : companies.value()) {
        if (QuickListIndex(company.path) < 0) quick_list_.push_back({company.name, company.path});
    }
    Status saved = SaveQuickAccessList(program_.store(), quick_list_);
    if (!saved) prompts_.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
    FillQuickList();
    txtPath_Change();
}

// Takes the current row's third column, the data path; the path box then updates the rest through
// txtPath_Change.
void frmPath::lviMain_Click() {
    if (QTreeWidgetItem* row = lviMain->currentItem()) ShowPath(row->text(2));
}

// The path is trimmed and stripped of trailing separators before any check. An invalid folder only
// brings a warning and leaves the dialog open.
void frmPath::cmdOk_Click() {
    std::string path = WithoutTrailingSeparator(txtPath->text().trimmed().toStdString());
    if (!IsCompanyFolder(path)) {
        screen_.Tell(this, ui::ToQt(InvalidDataPathMessage(path)), QString::fromUtf8(kProgramTitle),
                     QMessageBox::Warning);
        return;
    }
    // refused: the user chooses again
    if (!CheckCompanyEnvironment(installation_, program_.store(), prompts_, path)) return;
    // The session takes the path before it is saved, so a failed save is only reported, and the
    // dialog still closes with the new path in use for this run.
    session_.SageDataPath = path;
    Status saved = program_.Save(kDataPathKey, path);
    if (!saved) prompts_.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
    accept();
}

}  // namespace ovrin
