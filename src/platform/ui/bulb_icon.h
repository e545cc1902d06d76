#pragma once

#include <QColor>
#include <QPixmap>

namespace ovrin::ui {

// A light bulb of the given glass colour, drawn at 32 x 32 so no image file is needed.
QPixmap BulbPixmap(const QColor& glass);

}  // namespace ovrin::ui
