#pragma once

#include <QWidget>

class QToolButton;

namespace ovrin::ui {

// A pair of small arrow buttons beside a text box. It keeps no number itself: its owner reads
// the box, moves the value by one step and writes it back. With the focus, the Up and Down keys
// step it too, and a focus frame shows around the arrows; an owner whose box steps by itself
// gives it Qt::NoFocus, so Tab goes from the box straight on.
class UpDown : public QWidget {
    Q_OBJECT
  public:
    explicit UpDown(QWidget* parent = nullptr);

  signals:
    void stepped(int direction);  // +1 up, -1 down
    // A character typed while it has the focus, for the box it serves.
    void typed(QKeyEvent* key);

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void PlaceButtons();

    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace ovrin::ui
