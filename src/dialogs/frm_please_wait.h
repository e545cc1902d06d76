#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace ovrin {

// A small borderless notice shown while the program waits on something outside it.
class frmPleaseWait : public QDialog {
    Q_OBJECT
  public:
    explicit frmPleaseWait(QWidget* parent = nullptr);
    void ShowNotice(const QString& detail);

    QLabel* lblText;
    QLabel* lblDetail;
    QTimer* Timer1;  // takes the notice down should nobody else do so
};

}  // namespace ovrin
