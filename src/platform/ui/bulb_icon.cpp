/*
 * Paints a bulb icon in code onto a transparent 32 x 32 pixmap, shaded from a white highlight into
 * the glass colour.
 */
#include "bulb_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace ovrin::ui {

QPixmap BulbPixmap(const QColor& glass) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight sits up and to the left of the globe's centre at (13, 10). It fades from white
    // to the glass colour over a radius of 14.
    QRadialGradient shine(QPointF(13, 10), 14);
    shine.setColorAt(0, Qt::white);
    shine.setColorAt(1, glass);
    painter.setPen(QPen(glass.darker(160), 1));
    painter.setBrush(shine);
    QPainterPath bulb;
    bulb.addEllipse(QRectF(6, 2, 20, 20));
    bulb.addRect(QRectF(11, 18, 10, 5));
    // The globe (x 6 to 26, y 2 to 22) overlaps the neck (x 11 to 21, y 18 to 23). Simplified
    // merges them into one outline, so no line is drawn across the overlap.
    painter.drawPath(bulb.simplified());
    painter.setBrush(QColor(150, 150, 150));
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    // A grey base below the neck, with two lines at y 25 and 27 drawn across it as screw threads.
    painter.drawRect(QRectF(11, 23, 10, 6));
    painter.drawLine(QPointF(11, 25), QPointF(21, 25));
    painter.drawLine(QPointF(11, 27), QPointF(21, 27));
    return pixmap;
}

}  // namespace ovrin::ui
