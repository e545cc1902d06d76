#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace ovrin {

// The bold face of the main window's captions.
inline QFont CaptionFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

// The light yellow of the unit cost, and of the entry boxes while they are disabled.
inline QColor LightYellow() {
    return QColor(255, 255, 192);
}

inline void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

}  // namespace ovrin
