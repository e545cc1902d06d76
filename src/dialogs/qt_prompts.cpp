/*
 * Carries the library's prompts over to Qt. Messages and confirmations go through screen with
 * parent_ as their owner. The busy notice is one frmPleaseWait, made on first use and reused
 * afterwards. Pause waits while still serving the event loop.
 */
#include "qt_prompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "frm_please_wait.h"
#include "platform/ui/prompts.h"

namespace ovrin {

namespace {
// Maps the library's icons to QMessageBox's; None, and any value outside the enum, ends in NoIcon.
QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

QtPrompts::QtPrompts(ui::Prompts& screen) : screen_(screen) {}
QtPrompts::~QtPrompts() = default;

void QtPrompts::Message(const std::string& text, const std::string& title, MessageIcon icon) {
    screen_.Tell(parent_, QString::fromStdString(text), QString::fromStdString(title), ToQt(icon));
}

// true only when the answer is Ok; any other answer gives false.
bool QtPrompts::Confirm(const std::string& text, const std::string& title) {
    return screen_.Ask(parent_, QString::fromStdString(text), QString::fromStdString(title),
                       QMessageBox::Question,
                       QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void QtPrompts::ShowBusyNotice(const std::string& text) {
    // The notice keeps the parent it was made with; a later SetParent does not move it.
    if (!notice_) notice_ = std::make_unique<frmPleaseWait>(parent_);
    notice_->ShowNotice(QString::fromStdString(text));
    // The notice is shown before the wait that follows holds the event loop.
    QCoreApplication::processEvents();
}

void QtPrompts::HideBusyNotice() {
    if (notice_) notice_->hide();
}

void QtPrompts::Pause(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    // The window stays alive (painted, movable) while the library waits between tries.
    while (timer.elapsed() < duration.count()) {
        // Each round handles up to 10 ms of events and then sleeps 10 ms, so the wait can
        // overshoot duration by about one round. A zero or negative duration returns at once.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

}  // namespace ovrin
