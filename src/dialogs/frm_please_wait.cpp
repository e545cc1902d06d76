/*
 * Builds a borderless, fixed-size notice with a bold heading and a plain-text detail line.
 * ShowNotice fills the detail, brings the notice to the top and arms a single-shot timer that
 * hides it after two minutes unless something hides it sooner.
 */
#include "frm_please_wait.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/screen_fit.h"
#include "program_info.h"

namespace ovrin {

namespace {
// Two minutes in milliseconds; a notice still up by then is hidden by the timer.
constexpr int kLongestNoticeMs = 120000;
}

frmPleaseWait::frmPleaseWait(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("frmPleaseWait"));
    ui::KeepInsideScreen(this);
    // Not shown on the borderless notice; it is what a screen reader calls the window.
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    lblText = new QLabel(QStringLiteral(">> Please Wait <<"), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setAlignment(Qt::AlignCenter);
    QFont big = lblText->font();
    big.setBold(true);
    // 1.4 times the label's default point size, so 9 points becomes 12.6.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    lblText->setFont(big);
    lblDetail = new QLabel(this);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    lblDetail->setAlignment(Qt::AlignCenter);
    lblDetail->setTextFormat(Qt::PlainText);  // user names and paths, never markup
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblText);
    layout->addWidget(lblDetail);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // fits each notice, never resizable
    setStyleSheet(QStringLiteral("frmPleaseWait { border: 2px solid palette(dark); }"));
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QDialog::hide);
}

void frmPleaseWait::ShowNotice(const QString& detail) {
    lblDetail->setText(detail);
    // Resizes to the new detail before showing, so a longer text is not clipped.
    adjustSize();
    show();
    raise();
    // start restarts a running timer, so each notice gets its full two minutes from its own
    // showing.
    Timer1->start(kLongestNoticeMs);
}

}  // namespace ovrin
