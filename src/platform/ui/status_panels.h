#pragma once

#include <QFrame>

class QLabel;

namespace ovrin::ui {

// A status bar of three sunken panels: panel 1 of fixed width, panel 2 taking the rest (with a
// minimum), panel 3 as wide as its text (with a minimum). Panels are numbered from 1.
class StatusPanels : public QFrame {
    Q_OBJECT
  public:
    explicit StatusPanels(QWidget* parent = nullptr);

    void SetText(int panel, const QString& text);
    QString Text(int panel) const;
    void SetToolTip(int panel, const QString& tip);
    QString ToolTip(int panel) const;
    QLabel* Panel(int panel) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Arrange();
    QLabel* panels_[3];
};

}  // namespace ovrin::ui
