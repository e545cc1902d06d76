#pragma once

class QAbstractButton;
class QLabel;
class QWidget;

namespace ovrin::ui {

// Ties a control to the label that stands for it: the label becomes its buddy (screen readers
// report it as the control's label) and the label's text becomes the control's accessible name.
// A control without a visible caption of its own (a check box, a text box, a list) is named so.
// Its tool tip, if it has one, serves as its accessible description.
void LabelControl(QLabel* label, QWidget* control);

// A click on the caption beside a tick box ticks the box, as a click on the box itself would.
void ClickThrough(QLabel* caption, QAbstractButton* box);

}  // namespace ovrin::ui
