/*
 * Shows the delivery lines in a tree widget that takes no selection or focus and starts hidden.
 * Show clears and rebuilds every row from each LineView, right-aligning the number columns.
 * Counted blind, the expected and difference columns stay empty, and the mark and colour appear
 * only for extra and unknown lines. ColourOf picks the colour from the line's state.
 */
#include "delivery_panel.h"

#include <QHeaderView>

#include "platform/ui/qt_text.h"

namespace ovrin {

namespace {
// kColumns comes last, so it counts the columns for setColumnCount and the colouring loop.
enum Column { kLine, kProduct, kExpected, kCounted, kDifference, kMark, kUnitCost, kColumns };

// Red for short, not counted and unknown, blue for over and extra; AsExpected gets an invalid
// QColor, which Show reads as keeping the default colour.
QColor ColourOf(delivery::LineState state) {
    switch (state) {
        case delivery::LineState::Short:
        case delivery::LineState::NotCounted:
        case delivery::LineState::Unknown:
            return QColor(0xB0, 0x00, 0x00);
        case delivery::LineState::Over:
        case delivery::LineState::Extra:
            return QColor(0x00, 0x40, 0xB0);
        case delivery::LineState::AsExpected:
            break;
    }
    return QColor();
}
}  // namespace

DeliveryPanel::DeliveryPanel(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lviDelivery"));
    setAccessibleName(QStringLiteral("Delivery being counted"));
    setColumnCount(kColumns);
    setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Product"), QStringLiteral("Expected"),
                     QStringLiteral("Counted"), QStringLiteral("Difference"), QString(),
                     QStringLiteral("Unit Cost")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);  // read, never typed into: the scans stay with the search
    // Only the product column stretches; the others fit their contents, so the unit cost keeps its
    // own width.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kProduct, QHeaderView::Stretch);
    for (int column : {kLine, kExpected, kCounted, kDifference, kMark, kUnitCost})
        header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    hide();
}

void DeliveryPanel::Show(const std::vector<delivery::LineView>& lines, bool blind) {
    // Each call replaces the rows, so only the lines given now are shown.
    clear();
    for (const delivery::LineView& line : lines) {
        // Blind, short and over are the expected quantity given away; extra and unknown are not.
        const bool tells = !blind || line.state == delivery::LineState::Extra ||
                           line.state == delivery::LineState::Unknown;
        // Giving the tree as parent adds the item as a top-level row that the tree owns.
        auto* row = new QTreeWidgetItem(this);
        row->setText(kLine, ui::ToQt(line.line));
        row->setText(kProduct, ui::ToQt(line.product));
        row->setText(kExpected, blind ? QString() : ui::ToQt(line.expected));
        row->setText(kCounted, ui::ToQt(line.counted));
        row->setText(kDifference, blind ? QString() : ui::ToQt(line.difference));
        row->setText(kMark, tells ? ui::ToQt(line.mark) : QString());
        row->setText(kUnitCost, ui::ToQt(line.unit_cost));
        for (int column : {kExpected, kCounted, kDifference, kUnitCost})
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // A blind short or over line stays uncoloured like an expected one, so its colour gives
        // nothing away.
        if (const QColor colour = ColourOf(line.state); tells && colour.isValid()) {
            for (int column = 0; column < kColumns; ++column)
                row->setForeground(column, colour);
        }
    }
}

}  // namespace ovrin
