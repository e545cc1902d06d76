#pragma once

#include <QWidget>

class QToolButton;

namespace ovrin::ui {

// A pair of small arrow buttons beside a text box. It keeps no number itself: its owner reads
// the box, moves the value by one step and writes it back. It takes no focus: the keyboard steps
// the value from the box itself, so Tab goes from the box straight on to the next one.
class UpDown : public QWidget {
    Q_OBJECT
  public:
    explicit UpDown(QWidget* parent = nullptr);

  signals:
    void stepped(int direction);  // +1 up, -1 down

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace ovrin::ui
