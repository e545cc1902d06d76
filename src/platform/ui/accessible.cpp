/*
 * Ties labels to the controls they name, for screen readers and for mouse clicks on a caption.
 */
#include "accessible.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

#include <QLabel>

namespace ovrin::ui {

void LabelControl(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    // The name is copied from the label's text at this call, so a later change to the label's text
    // is not followed.
    control->setAccessibleName(label->text());
}

namespace {
class CaptionClicks : public QObject {
  public:
    // The filter is a child of the caption and dies with it. The QPointer turns null if the box
    // goes first, and the filter then lets every event pass.
    CaptionClicks(QLabel* caption, QAbstractButton* box) : QObject(caption), box_(box) {
        caption->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && box_ &&
            box_->isEnabled()) {
            box_->click();
            // Returning true consumes the release, so the caption itself does not handle it.
            return true;
        }
        return false;
    }

  private:
    QPointer<QAbstractButton> box_;
};
}  // namespace

void ClickThrough(QLabel* caption, QAbstractButton* box) {
    new CaptionClicks(caption, box);
}

}  // namespace ovrin::ui
