#include "accessible.h"

#include <QLabel>

namespace ovrin::ui {

void LabelControl(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    control->setAccessibleName(label->text());
}

}  // namespace ovrin::ui
