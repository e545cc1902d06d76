/*
 * Serves the pick list's rows straight from the referenced match indices, reading each row's
 * display text from the catalogue on demand; Refill resets the model so views read the changed
 * vector again.
 */
#include "match_list_model.h"

#include "catalogue/product_catalogue.h"

namespace ovrin {

int MatchListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(matches_.size());
}

QVariant MatchListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    std::string_view text = catalogue_.Product(matches_[static_cast<std::size_t>(index.row())]);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void MatchListModel::Refill() {
    beginResetModel();
    endResetModel();
}

}  // namespace ovrin
