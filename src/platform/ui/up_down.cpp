#include "up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>

namespace ovrin::ui {

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    connect(up_, &QToolButton::clicked, this, [this] { emit stepped(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
    setFocusPolicy(Qt::TabFocus);
}

void UpDown::resizeEvent(QResizeEvent*) {
    // The arrows leave a margin while it has the focus, where the focus mark shows.
    int margin = hasFocus() ? 2 : 0;
    int inner = height() - 2 * margin;
    int half = inner / 2;
    up_->setGeometry(margin, margin, width() - 2 * margin, half);
    down_->setGeometry(margin, margin + half, width() - 2 * margin, inner - half);
}

void UpDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        emit stepped(event->key() == Qt::Key_Up ? +1 : -1);
        return;
    }
    QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 32) {
        emit typed(event);  // never lost: the box takes it
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpDown::focusInEvent(QFocusEvent* event) {
    resizeEvent(nullptr);
    update();
    QWidget::focusInEvent(event);
}

void UpDown::focusOutEvent(QFocusEvent* event) {
    resizeEvent(nullptr);
    update();
    QWidget::focusOutEvent(event);
}

void UpDown::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void UpDown::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        up_->setEnabled(isEnabled());
        down_->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

}  // namespace ovrin::ui
