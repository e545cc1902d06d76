#pragma once

#include <QAbstractListModel>
#include <vector>

namespace ovrin {

class ProductCatalogue;

// The pick list's rows: the display texts of the matching products, in match order. A view over
// the match indices, so a million matches show at once.
class MatchListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    MatchListModel(const ProductCatalogue& catalogue, const std::vector<int>& matches,
                   QObject* parent)
        : QAbstractListModel(parent), catalogue_(catalogue), matches_(matches) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The matches changed: the view reads them again.
    void Refill();

  private:
    const ProductCatalogue& catalogue_;
    const std::vector<int>& matches_;
};

}  // namespace ovrin
