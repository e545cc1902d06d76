#pragma once

#include <QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "posting/adjustment_log.h"

namespace ovrin {

// The adjustments posted since the company was opened, newest first: lviMain.
class PostedLog : public QTreeWidget {
    Q_OBJECT
  public:
    explicit PostedLog(QWidget* parent);
    // A posted line at the top; its columns are the texts the entry row showed.
    void AddLine(const LoggedAdjustment& line);
    // A line taken while the company did not answer, at the top, slanted and told as queued,
    // with no reference; refusal: why the company refused it, when it did.
    void AddQueued(const LoggedAdjustment& line, std::int64_t queue_id, const std::string& taken_at,
                   const std::string& refusal = {});
    // The queued line posted: its reference and the company's key from now on.
    void MarkPosted(std::int64_t queue_id, const std::string& reference,
                    std::int64_t transaction_id, const std::string& posted_at);
    // The queued line dropped by the clerk.
    void RemoveQueued(std::int64_t queue_id);
    QTreeWidgetItem* QueuedRow(std::int64_t queue_id) const;
    static bool IsQueued(const QTreeWidgetItem* row);
    // The queued rows of other lines gone: those of another company or user.
    void KeepQueuedOnly(const std::vector<std::int64_t>& queue_ids);
    // Emptied when the company or the user changes.
    void Empty();
    // Emptied, then filled with these lines, newest first.
    void SetLines(const std::vector<LoggedAdjustment>& lines);

    // The line a row stands for, top to bottom; a row added by other means gives its texts.
    std::vector<LoggedAdjustment> Lines() const;
    LoggedAdjustment LineOf(const QTreeWidgetItem* row) const;
    // Struck through and greyed, with a tool tip: it cannot be reversed again. when and by say
    // when and by whom, where known.
    void MarkReversed(QTreeWidgetItem* row, const std::string& when = {},
                      const std::string& by = {});
    // One more line for the row's tool tip, which starts with its reference and time.
    void AddNote(QTreeWidgetItem* row, const QString& note);
    static bool IsReversed(const QTreeWidgetItem* row);

  signals:
    // Delete pressed on a selected row.
    void reverseWanted(QTreeWidgetItem* row);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ovrin
