/*
 * Builds a widget that Tab can focus, made of two auto-repeating arrow buttons stacked one above
 * the other. Their clicks, and the Up and Down keys, emit stepped, while printable keys go out
 * through typed. Each focus change places the buttons again inside an inset and repaints, so the
 * focus frame that paintEvent draws has room around them.
 */
#include "up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>

namespace ovrin::ui {

namespace {
constexpr int kFocusInset = 2;  // room for the focus frame around the arrows
}

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // Holding a button keeps emitting clicked. Because the buttons take no focus, clicking them
    // leaves the focus where it was.
    for (QToolButton* button : {up_, down_}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    up_->setAccessibleName(QStringLiteral("Up"));
    down_->setAccessibleName(QStringLiteral("Down"));
    connect(up_, &QToolButton::clicked, this, [this] { emit stepped(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
    setFocusPolicy(Qt::TabFocus);
}

void UpDown::PlaceButtons() {
    // With the focus, a 20-by-30 widget gives a 16-by-26 area: the up button gets the top 13 rows
    // and the down button the other 13. With an odd height, the down button takes the extra row.
    QRect area =
        hasFocus() ? rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset) : rect();
    int half = area.height() / 2;
    up_->setGeometry(area.x(), area.y(), area.width(), half);
    down_->setGeometry(area.x(), area.y() + half, area.width(), area.height() - half);
}

void UpDown::resizeEvent(QResizeEvent*) {
    PlaceButtons();
}

void UpDown::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            emit stepped(+1);
            break;
        case Qt::Key_Down:
            emit stepped(-1);
            break;
        default: {
            QString text = event->text();
            // Only text starting at or above space counts as typed. Keys such as Enter and Escape
            // give control text and go to the base handler instead.
            if (!text.isEmpty() && text.at(0).unicode() >= 32) {
                emit typed(event);  // never lost: the box it serves takes it
                return;
            }
            QWidget::keyPressEvent(event);
        }
    }
}

void UpDown::focusInEvent(QFocusEvent* event) {
    PlaceButtons();
    update();
    QWidget::focusInEvent(event);
}

void UpDown::focusOutEvent(QFocusEvent* event) {
    PlaceButtons();
    update();
    QWidget::focusOutEvent(event);
}

void UpDown::paintEvent(QPaintEvent*) {
    // Without the focus, the buttons fill the widget and paint themselves, so nothing else is
    // drawn.
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

void UpDown::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        up_->setEnabled(isEnabled());
        down_->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

}  // namespace ovrin::ui
