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

// A background of its own, and text colours that read on it in any desktop theme: a dark
// theme's light text would vanish on the light yellow.
inline void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    const bool light = colour.lightnessF() >= 0.5;
    const QColor text = light ? QColor(Qt::black) : QColor(Qt::white);
    const QColor disabled = light ? QColor(96, 96, 96) : QColor(176, 176, 176);
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
        palette.setColor(role, colour);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
        palette.setColor(role, text);
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    widget->setPalette(palette);
}

// Back to the desktop's own colours, which follow a change of theme.
inline void UseDesktopColours(QWidget* widget) {
    widget->setPalette(QPalette());
}

}  // namespace ovrin
