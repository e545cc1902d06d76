/*
 * Keeps the log of adjustment lines as a tree widget, with the newest row on top. Each row added
 * here is a LogRow that holds its whole line beside the five column texts. Each row's state sits
 * in item data: a reversed flag, the accumulated tool tip notes and, while the line is not yet
 * posted, its queue id. AddQueued builds on AddLine and slants the row; MarkPosted clears the
 * queue id and the slant, so QueuedRow no longer finds that row. Lookups by queue id are linear
 * scans of the top level.
 */
#include "posted_log.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "platform/ui/contrast.h"
#include "platform/ui/qt_text.h"

namespace ovrin {

namespace {
// A row that knows the whole line behind its five texts.
class LogRow : public QTreeWidgetItem {
  public:
    explicit LogRow(const LoggedAdjustment& line)
        : QTreeWidgetItem(QStringList{ui::ToQt(line.quantity), ui::ToQt(line.product),
                                      ui::ToQt(line.total_cost), ui::ToQt(line.unit_cost),
                                      ui::ToQt(line.sale_price)}),
          line_(line) {}
    LoggedAdjustment line_;
};

// Roles above Qt::UserRole, kept apart from Qt's own; all three are stored on column 0.
constexpr int kReversedRole = Qt::UserRole + 1;
constexpr int kNotesRole = Qt::UserRole + 2;   // the tool tip's lines as written
constexpr int kQueuedRole = Qt::UserRole + 3;  // the queue's id of a line not yet posted

// Starts from column 0's font so that its other attributes, such as a strike out, are kept.
void SetItalic(QTreeWidgetItem* row, int columns, bool italic) {
    QFont font = row->font(0);
    font.setItalic(italic);
    for (int column = 0; column < columns; ++column)
        row->setFont(column, font);
}
}  // namespace

PostedLog::PostedLog(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lviMain"));
    setAccessibleName(QStringLiteral("Posted adjustments"));
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHeaderLabels({QStringLiteral("Qty"), QStringLiteral("Product"), QStringLiteral("Total CP"),
                     QStringLiteral("Unit CP"), QStringLiteral("Unit SP")});
    header()->setStretchLastSection(false);
}

void PostedLog::AddLine(const LoggedAdjustment& line) {
    auto* row = new LogRow(line);
    // Inserting at index 0 keeps the newest line on top.
    insertTopLevelItem(0, row);
    // The reference note is added first, so the tool tip starts with it.
    if (!line.reference.empty()) {
        QString tip = ui::ToQt(line.reference);
        if (!line.posted_at.empty()) tip += QStringLiteral(", posted ") + ui::ToQt(line.posted_at);
        AddNote(row, tip);
    }
    if (!line.lot.empty()) AddNote(row, QStringLiteral("Lot ") + ui::ToQt(line.lot));
    if (!line.expiry.empty()) AddNote(row, QStringLiteral("Expiry ") + ui::ToQt(line.expiry));
    if (line.reversed) MarkReversed(row, line.reversed_at, line.reversed_by);
}

void PostedLog::AddQueued(const LoggedAdjustment& line, std::int64_t queue_id,
                          const std::string& taken_at, const std::string& refusal) {
    LoggedAdjustment queued = line;
    queued.reference.clear();
    queued.posted_at.clear();
    queued.transaction_id = 0;
    AddLine(queued);
    // AddLine has just inserted at index 0, so this is the new row.
    QTreeWidgetItem* row = topLevelItem(0);
    row->setData(0, kQueuedRole, QVariant::fromValue<qlonglong>(queue_id));
    // Told by its words and its slant, not by colour alone.
    SetItalic(row, columnCount(), true);
    AddNote(row, QStringLiteral("Queued ") + ui::ToQt(taken_at) +
                     QStringLiteral(": not posted yet, it goes when the company answers"));
    if (!refusal.empty()) AddNote(row, QStringLiteral("Refused: ") + ui::ToQt(refusal));
}

QTreeWidgetItem* PostedLog::QueuedRow(std::int64_t queue_id) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        const QVariant id = row->data(0, kQueuedRole);
        if (id.isValid() && id.toLongLong() == queue_id) return row;
    }
    return nullptr;
}

void PostedLog::MarkPosted(std::int64_t queue_id, const std::string& reference,
                           std::int64_t transaction_id, const std::string& posted_at) {
    QTreeWidgetItem* row = QueuedRow(queue_id);
    if (!row) return;
    // A row not built as a LogRow still loses its queued id and slant, but it keeps no line data.
    if (auto* known = dynamic_cast<LogRow*>(row)) {
        known->line_.reference = reference;
        known->line_.transaction_id = transaction_id;
        known->line_.posted_at = posted_at;
    }
    row->setData(0, kQueuedRole, QVariant());
    SetItalic(row, columnCount(), false);
    AddNote(row, ui::ToQt(reference) + QStringLiteral(", posted ") + ui::ToQt(posted_at));
}

void PostedLog::RemoveQueued(std::int64_t queue_id) {
    // Deleting the item takes it out of the tree; deleting nullptr, when the id is not shown, does
    // nothing.
    delete QueuedRow(queue_id);
}

bool PostedLog::IsQueued(const QTreeWidgetItem* row) {
    return row && row->data(0, kQueuedRole).isValid();
}

void PostedLog::KeepQueuedOnly(const std::vector<std::int64_t>& queue_ids) {
    // Walks from the end so that deleting a row does not shift the rows still to visit.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (!IsQueued(row)) continue;
        const std::int64_t id = row->data(0, kQueuedRole).toLongLong();
        if (std::find(queue_ids.begin(), queue_ids.end(), id) == queue_ids.end()) delete row;
    }
}

void PostedLog::Empty() {
    hide();
    clear();
    show();
}

void PostedLog::SetLines(const std::vector<LoggedAdjustment>& lines) {
    Empty();
    // AddLine puts each line on top, so adding in reverse keeps the given order: A, B, C are added
    // as C, then B, then A, and show A, B, C from the top.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        AddLine(*line);
}

// A LogRow gives its stored line, with reversed taken from the row's flag that MarkReversed sets.
// Any other row gives its five column texts, and a null row gives an empty line.
LoggedAdjustment PostedLog::LineOf(const QTreeWidgetItem* row) const {
    if (auto* known = dynamic_cast<const LogRow*>(row)) {
        LoggedAdjustment line = known->line_;
        line.reversed = IsReversed(row);
        return line;
    }
    LoggedAdjustment line;
    if (!row) return line;
    line.quantity = row->text(0).toStdString();
    line.product = row->text(1).toStdString();
    line.total_cost = row->text(2).toStdString();
    line.unit_cost = row->text(3).toStdString();
    line.sale_price = row->text(4).toStdString();
    return line;
}

std::vector<LoggedAdjustment> PostedLog::Lines() const {
    std::vector<LoggedAdjustment> lines;
    for (int i = 0; i < topLevelItemCount(); ++i)
        lines.push_back(LineOf(topLevelItem(i)));
    return lines;
}

// Also sets the flag that IsReversed and LineOf read, and adds a note such as "Reversed <when> by
// <by>", with each part only when known.
void PostedLog::MarkReversed(QTreeWidgetItem* row, const std::string& when, const std::string& by) {
    if (!row) return;
    if (auto* known = dynamic_cast<LogRow*>(row)) {
        known->line_.reversed_at = when;
        known->line_.reversed_by = by;
    }
    row->setData(0, kReversedRole, true);
    QFont font = row->font(0);
    font.setStrikeOut(true);
    for (int column = 0; column < columnCount(); ++column) {
        row->setFont(column, font);
        row->setForeground(column, ui::MutedText(palette()));
    }
    QString note = QStringLiteral("Reversed");
    if (!when.empty()) note += QStringLiteral(" ") + ui::ToQt(when);
    if (!by.empty()) note += QStringLiteral(" by ") + ui::ToQt(by);
    AddNote(row, note);
}

// Notes build up in kNotesRole one per line, and every column gets the same tool tip from the
// whole text.
void PostedLog::AddNote(QTreeWidgetItem* row, const QString& note) {
    if (!row) return;
    QString tip = row->data(0, kNotesRole).toString();
    tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + note;
    row->setData(0, kNotesRole, tip);
    for (int column = 0; column < columnCount(); ++column)
        row->setToolTip(column, ui::PlainToolTip(tip));
}

bool PostedLog::IsReversed(const QTreeWidgetItem* row) {
    return row && row->data(0, kReversedRole).toBool();
}

// Delete on the selected current row is consumed and asks for a reversal. Other keys, other
// modifiers, or no selected row fall through to the tree's own handling.
void PostedLog::keyPressEvent(QKeyEvent* event) {
    // The keypad's Delete (Num Lock off) carries the keypad flag and is the same key.
    if (event->key() == Qt::Key_Delete &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QTreeWidgetItem* row = currentItem();
        if (row && row->isSelected()) {
            emit reverseWanted(row);
            event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace ovrin
