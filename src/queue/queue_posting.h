#pragma once

#include <functional>
#include <string>
#include <vector>

#include "line_queue.h"
#include "posting/adjustment_in.h"

namespace ovrin::queue {

// What a posting of the queue did.
struct QueueRun {
    int posted = 0;
    std::vector<QueuedLine> refused;  // this run's refusals, each with its reason
    // The company stopped answering, or could not tell whether a line sent before arrived: the
    // lines not posted stay queued, and why says so.
    bool stopped = false;
    std::string why;
};

// Posts the company's waiting lines of the user, in the order taken, each once under its key: a
// line sent before is asked for by its key first, and one that arrived is not sent again. Each
// posted line leaves the queue and is handed to posted with its reference; a line the company
// refuses stays, marked with why, for the clerk to mend or drop. On a server a group of lines
// goes in one exchange.
QueueRun PostQueuedLines(
    const PostingContext& context, LineQueue& queue, const std::string& company,
    const std::string& user,
    const std::function<void(const QueuedLine&, const AdjustmentPosting&)>& posted);

}  // namespace ovrin::queue
