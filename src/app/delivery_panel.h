#pragma once

#include <QTreeWidget>
#include <vector>

#include "delivery/delivery_view.h"

namespace ovrin {

// The delivery being counted, under the log: each line of the note with what it expects, what
// was counted and the difference, and a line that differs marked in words and signs as well as
// colour. Counted blind, it shows no expected quantity and nothing that would give one away.
class DeliveryPanel : public QTreeWidget {
    Q_OBJECT
  public:
    explicit DeliveryPanel(QWidget* parent);
    void Show(const std::vector<delivery::LineView>& lines, bool blind);
};

}  // namespace ovrin
