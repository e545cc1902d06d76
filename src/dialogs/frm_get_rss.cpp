/*
 * Runs one update check against a feed. When Timer1 fires, Start reads the feed's address from the
 * program section and asks the fetcher for it. Finished parses the answer, records the check date
 * and compares the feed with the compiled version; a newer version is stored and announced, and
 * Update Now is enabled. Report passes the outcome to the caller's callback, and reported_ limits
 * it to one call, whichever of Finished, Exit or closing comes first.
 */
#include "frm_get_rss.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/rss/feed.h"
#include "platform/rss/feed_fetcher.h"
#include "platform/ui/accessible.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/twips.h"
#include "program_info.h"

namespace ovrin {

namespace {
// 1 << 20 is 1,048,576, passed to the fetcher with the timeout.
constexpr qint64 kLargestFeed = 1 << 20;
constexpr const char* kDownloadPage = "https://ovrin.example.com/downloads";
}  // namespace

frmGetRss::frmGetRss(ProgramSection program, std::string& new_version_text, UserPrompts& prompts,
                     std::function<void(bool)> report, QWidget* parent,
                     std::chrono::milliseconds timeout)
    : QDialog(parent),
      program_(std::move(program)),
      new_version_text_(new_version_text),
      prompts_(prompts),
      report_(std::move(report)),
      fetcher_(new rss::FeedFetcher(timeout, kLargestFeed, this)) {
    setObjectName(QStringLiteral("frmGetRss"));
    ui::KeepInsideScreen(this);
    setWindowTitle(QStringLiteral("Ovrin RSS Version Check"));
    lblSize = new QLabel(QStringLiteral("RSS Version Check"), this);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    txtStatus = new QLineEdit(this);
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    txtStatus->setReadOnly(true);
    cmdUpgrade = new QPushButton(QStringLiteral("Update Now"), this);
    cmdUpgrade->setObjectName(QStringLiteral("cmdUpgrade"));
    // Finished enables it, and only once a newer version is found.
    cmdUpgrade->setEnabled(false);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setDefault(true);
    ui::LabelControl(lblSize, txtStatus);
    Timer1 = new QTimer(this);
    // Single-shot, so each timeout starts one fetch.
    Timer1->setSingleShot(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpgrade);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSize);
    layout->addWidget(txtStatus);
    layout->addLayout(buttons);
    // 6300 twips wide, and as tall as the layout needs.
    setFixedSize(ui::TwipsToPixels(6300, this), sizeHint().height());

    connect(fetcher_, &rss::FeedFetcher::Finished, this, &frmGetRss::Finished);
    connect(Timer1, &QTimer::timeout, this, &frmGetRss::Start);
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        Report(false);  // leaving before the answer counts as no update
        accept();
    });
    connect(cmdUpgrade, &QPushButton::clicked, this, [this] {
        // Nothing is downloaded or run here: the user is told where the update is, and the
        // program ends after the about dialog so that it can be installed.
        prompts_.Message("Version " + new_version_text_ + " can be downloaded from " +
                             kDownloadPage + "\nThis program will close so that it can be updated.",
                         kProgramTitle, MessageIcon::Information);
        // Only this flag is set; the dialog itself stays open.
        close_requested_ = true;
    });
}

void frmGetRss::Start() {
    txtStatus->setText(QStringLiteral("Contacting the Ovrin RSS Server"));
    // If the setting cannot be read, kDefaultFeed is used as well.
    Result<std::string> address = program_.Get("FeedAddress", kDefaultFeed);
    fetcher_->Fetch(QUrl(QString::fromStdString(address ? address.value() : kDefaultFeed)));
}

void frmGetRss::Finished(bool ok, const QByteArray& body, const QString& error) {
    if (!ok) {
        txtStatus->setText(QStringLiteral("RSS Error - ") + error);
        // A failed fetch or an unreadable feed reports no update and returns before the date is
        // saved, so a failed check does not move the last-check date.
        return Report(false);
    }
    Result<std::vector<rss::FeedItem>> items = rss::ParseFeed(body);
    if (!items) {
        txtStatus->setText(QStringLiteral("RSS Error - ") + QString::fromStdString(items.error()));
        return Report(false);
    }
    // Unrecorded, the check only runs again sooner.
    (void)program_.Save(kLastVersionCheckKey,
                        QDate::currentDate().toString(Qt::ISODate).toStdString());
    std::string newer =
        rss::NewerVersion(items.value(), {kVersionMajor, kVersionMinor, kVersionRevision});
    // An up-to-date answer has already recorded the date above, and it leaves new_version_text_ as
    // it was.
    if (newer.empty()) {
        txtStatus->setText(QStringLiteral("This program is up to date"));
        return Report(false);
    }
    new_version_text_ = newer;
    // Unrecorded, the next start does not name the new version until the next check.
    (void)program_.Save(kNewVersionKey, newer);
    txtStatus->setText(
        QStringLiteral("Version %1 is available").arg(QString::fromStdString(newer)));
    cmdUpgrade->setEnabled(true);
    // Once true is reported, a later Exit or Escape calls Report(false), which reported_ turns
    // into nothing.
    Report(true);
}

// Escape or the close button: leaving before the answer counts as no update, as Exit does.
void frmGetRss::reject() {
    Report(false);
    QDialog::reject();
}

void frmGetRss::Report(bool update_found) {
    // The first outcome wins; an empty callback is allowed.
    if (reported_) return;
    reported_ = true;
    if (report_) report_(update_found);
}

}  // namespace ovrin
