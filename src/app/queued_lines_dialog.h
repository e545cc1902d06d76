#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "platform/base/result.h"
#include "queue/line_queue.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ovrin {

// Queued Lines: the lines waiting for the company, a refused one with its reason. The clerk
// mends a line's code and quantity, or drops a line; the window does the work through the two
// hand-offs, which say whether it was done and tell the clerk why not.
class frmQueuedLines : public QDialog {
    Q_OBJECT
  public:
    using Mend = std::function<Result<queue::QueuedLine>(const queue::QueuedLine& mended)>;
    using Drop = std::function<bool(const queue::QueuedLine& line)>;
    frmQueuedLines(std::vector<queue::QueuedLine> lines, Mend mend, Drop drop,
                   QWidget* parent = nullptr);

    // Whether a line was mended while the dialog was open.
    bool Mended() const { return mended_; }

  private:
    void Fill();
    void Selected();
    void cmdMend_Click();
    void cmdDrop_Click();
    queue::QueuedLine* Current();

    std::vector<queue::QueuedLine> lines_;
    Mend mend_;
    Drop drop_;
    bool mended_ = false;
    QTreeWidget* lviQueued;
    QLineEdit* txtCode;
    QLineEdit* txtQty;
    QPushButton* cmdMend;
    QPushButton* cmdDrop;
    QPushButton* cmdClose;
};

}  // namespace ovrin
