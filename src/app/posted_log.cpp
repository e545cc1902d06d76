#include "posted_log.h"

#include <QHeaderView>

namespace ovrin {

PostedLog::PostedLog(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lviMain"));
    setAccessibleName(QStringLiteral("Posted adjustments"));
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHeaderLabels({QStringLiteral("Qty"), QStringLiteral("Product"), QStringLiteral("Total CP"),
                     QStringLiteral("Unit CP"), QStringLiteral("Unit SP")});
    header()->setStretchLastSection(false);
}

void PostedLog::AddLine(const AdjustmentLine& line) {
    insertTopLevelItem(0, new QTreeWidgetItem(QStringList{line.quantity, line.product, line.total,
                                                          line.unit_cost, line.sale_price}));
}

void PostedLog::Empty() {
    hide();
    clear();
    show();
}

}  // namespace ovrin
