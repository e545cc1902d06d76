#pragma once

#include <QTreeWidget>

namespace ovrin {

// The adjustments posted since the company was opened, newest first: lviMain.
class PostedLog : public QTreeWidget {
    Q_OBJECT
  public:
    // One posted line, as the entry row showed it.
    struct AdjustmentLine {
        QString quantity;
        QString product;
        QString total;
        QString unit_cost;
        QString sale_price;
    };

    explicit PostedLog(QWidget* parent);
    void AddLine(const AdjustmentLine& line);
    // Emptied when the company or the user changes.
    void Empty();
};

}  // namespace ovrin
