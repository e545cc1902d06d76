#include "screen_fit.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace ovrin::ui {

namespace {
class ScreenKeeper : public QObject {
  public:
    explicit ScreenKeeper(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            FitInsideScreen(window_);
            // The frame the desktop gives the window counts too, and comes after the show.
            QTimer::singleShot(0, window_, [window = window_] { FitInsideScreen(window); });
        }
        return false;
    }

  private:
    QWidget* window_;
};
}  // namespace

void FitInsideScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize room = free.size() - frame;
    if (window->width() > room.width() || window->height() > room.height()) {
        // Never below what its layout needs to show everything, or, a fixed one placed by hand,
        // what its controls take (a resizable one moves its controls with its size).
        QSize least = window->minimumSizeHint().expandedTo(QSize(0, 0));
        const bool fixed = window->minimumSize() == window->maximumSize();
        if (fixed && !window->layout()) {
            const QRect taken = window->childrenRect();
            least = least.expandedTo(QSize(taken.right() + 1, taken.bottom() + 1));
        }
        if (!fixed) least = least.expandedTo(window->minimumSize());
        const QSize fitted = window->size().boundedTo(room).expandedTo(least);
        if (fixed) {
            window->setFixedSize(fitted);
        } else {
            window->resize(fitted);
        }
    }
    const QRect outer = window->frameGeometry();
    const int x = std::max(free.left(), std::min(outer.left(), free.right() + 1 - outer.width()));
    const int y = std::max(free.top(), std::min(outer.top(), free.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top()) window->move(x, y);
}

void KeepInsideScreen(QWidget* window) {
    window->installEventFilter(new ScreenKeeper(window));
}

}  // namespace ovrin::ui
