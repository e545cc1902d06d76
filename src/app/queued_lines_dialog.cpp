/*
 * Lists queued lines in a tree, one row per line with its time, quantity, product, prices and
 * state, and lets the clerk change the stock code and quantity of a refused line or drop any line.
 * The dialog works on its own copy of the lines, and each tree row's top-level index is the index
 * of its line in lines_. Fill rebuilds the tree after every change to lines_ so the two stay
 * aligned. Mend and drop hand the real work to the caller, and the copy changes only when they
 * report success.
 */
#include "queued_lines_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"

namespace ovrin {

frmQueuedLines::frmQueuedLines(std::vector<queue::QueuedLine> lines, Mend mend, Drop drop,
                               QWidget* parent)
    : QDialog(parent), lines_(std::move(lines)), mend_(std::move(mend)), drop_(std::move(drop)) {
    setObjectName(QStringLiteral("frmQueuedLines"));
    setWindowTitle(QStringLiteral("Queued Lines"));
    lviQueued = new QTreeWidget(this);
    lviQueued->setObjectName(QStringLiteral("lviQueued"));
    lviQueued->setRootIsDecorated(false);
    lviQueued->setHeaderLabels({QStringLiteral("Taken"), QStringLiteral("Qty"),
                                QStringLiteral("Product"), QStringLiteral("Unit CP"),
                                QStringLiteral("Unit SP"), QStringLiteral("State")});
    txtCode = new QLineEdit(this);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtQty = new QLineEdit(this);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    cmdMend = new QPushButton(QStringLiteral("&Mend"), this);
    cmdMend->setObjectName(QStringLiteral("cmdMend"));
    cmdDrop = new QPushButton(QStringLiteral("&Drop"), this);
    cmdDrop->setObjectName(QStringLiteral("cmdDrop"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Stock code"), txtCode);
    fields->addRow(QStringLiteral("Qty"), txtQty);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdMend);
    buttons->addWidget(cmdDrop);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lviQueued);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(lviQueued, &QTreeWidget::currentItemChanged, this, [this] { Selected(); });
    connect(cmdMend, &QPushButton::clicked, this, [this] { cmdMend_Click(); });
    connect(cmdDrop, &QPushButton::clicked, this, [this] { cmdDrop_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(720, 360);
    Fill();
}

void frmQueuedLines::Fill() {
    lviQueued->clear();
    for (const queue::QueuedLine& line : lines_) {
        // A line with an empty refusal shows "Waiting"; any other shows "Refused: " followed by
        // its reason.
        const std::string state = line.refusal.empty() ? "Waiting" : "Refused: " + line.refusal;
        auto* row = new QTreeWidgetItem(
            QStringList{ui::ToQt(line.taken_at), ui::ToQt(line.quantity), ui::ToQt(line.product),
                        ui::ToQt(line.unit_cost), ui::ToQt(line.sale_price), ui::ToQt(state)});
        lviQueued->addTopLevelItem(row);
    }
    lviQueued->header()->resizeSections(QHeaderView::ResizeToContents);
    if (!lines_.empty()) lviQueued->setCurrentItem(lviQueued->topLevelItem(0));
    // Called directly as well as through currentItemChanged, so an empty list still clears both
    // fields and disables the buttons.
    Selected();
}

queue::QueuedLine* frmQueuedLines::Current() {
    // The tree row's index is the line's index because Fill adds one row per line, in order; with
    // no current item the index is -1 and no line is returned.
    const int at = lviQueued->indexOfTopLevelItem(lviQueued->currentItem());
    if (at < 0 || static_cast<std::size_t>(at) >= lines_.size()) return nullptr;
    return &lines_[static_cast<std::size_t>(at)];
}

void frmQueuedLines::Selected() {
    queue::QueuedLine* line = Current();
    txtCode->setText(line ? ui::ToQt(line->stock_code) : QString());
    txtQty->setText(line ? ui::ToQt(line->quantity) : QString());
    // Only a refused line is mended: a waiting one is already on its way.
    for (QWidget* control : std::initializer_list<QWidget*>{txtCode, txtQty, cmdMend})
        control->setEnabled(line && !line->refusal.empty());
    // Dropping is open to any selected line, waiting or refused.
    cmdDrop->setEnabled(line != nullptr);
}

void frmQueuedLines::cmdMend_Click() {
    queue::QueuedLine* line = Current();
    if (!line) return;
    // The edits go into a copy, so a refused mend leaves the stored line exactly as it was.
    queue::QueuedLine mended = *line;
    mended.stock_code = txtCode->text().trimmed().toStdString();
    mended.quantity = txtQty->text().trimmed().toStdString();
    Result<queue::QueuedLine> done = mend_(mended);
    if (!done) return;  // the window has told why
    *line = done.value();
    mended_ = true;
    // Fill clears the tree and selects row 0, so the mended row's position is taken first and
    // selected again afterwards.
    const int at = lviQueued->indexOfTopLevelItem(lviQueued->currentItem());
    Fill();
    lviQueued->setCurrentItem(lviQueued->topLevelItem(at));
}

void frmQueuedLines::cmdDrop_Click() {
    queue::QueuedLine* line = Current();
    if (!line || !drop_(*line)) return;
    // The pointer's distance from the start of lines_ is its index; after the erase, Fill selects
    // the first remaining line.
    lines_.erase(lines_.begin() + (line - lines_.data()));
    Fill();
}

}  // namespace ovrin
