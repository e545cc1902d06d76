#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/db/sqlite_connection.h"

namespace ovrin::queue {

// A line Loaded while the company did not answer, kept on this computer until it is posted or the
// clerk drops it. Figures are the texts the entry row showed, at the company's places.
struct QueuedLine {
    std::int64_t id = 0;   // the order the lines were taken in
    std::string taken_at;  // local date and time, "YYYY-MM-DD HH:MM:SS"
    std::string company;   // the company's data path
    std::string user;      // as signed in, upper case
    std::string stock_code;
    std::string product;  // the list's text, "code - description"
    std::string quantity;
    std::string total_cost;  // "" when none was typed
    std::string unit_cost;
    std::string sale_price;
    std::string lot = {};
    std::string expiry = {};  // YYYY-MM-DD
    // The key the line is posted with, so the company takes it once however often it is sent.
    std::string posting_key = {};
    // Sent to the company and not yet known to have arrived: asked by its key before it is sent
    // again.
    bool sent = false;
    std::string refusal = {};  // why the company refused it; "" while it waits
};

// The queue of lines, in a file of the user's own (mode 0600), every change on disk before it
// returns, so a line taken is never lost to a crash.
class LineQueue {
  public:
    static Result<LineQueue> Open(const std::filesystem::path& path);

    // Keeps the line at the end of the queue; gives it its id, and a posting key and the time
    // taken when it has none.
    Result<QueuedLine> Add(QueuedLine line);
    // The company's lines of the user, in the order taken: the waiting and the refused.
    Result<std::vector<QueuedLine>> Lines(const std::string& company, const std::string& user);
    // How many of them wait to be posted (refused lines not counted).
    Result<int> Waiting(const std::string& company, const std::string& user);
    // Marks the lines as sent, all at once, before they go to the company.
    Status MarkSent(const std::vector<std::int64_t>& ids);
    // The line is in the company (posted) or dropped by the clerk.
    Status Remove(std::int64_t id);
    // The lines a group posted, all at once.
    Status Remove(const std::vector<std::int64_t>& ids);
    // The company refused it: kept with why, out of the posting until mended.
    Status MarkRefused(std::int64_t id, const std::string& why);
    // The clerk's correction of a refused line: it waits again, under its own key.
    Status Mend(const QueuedLine& line);

  private:
    explicit LineQueue(db::sqlite::Connection db) : db_(std::move(db)) {}
    Status RunOnEach(const char* sql, const std::vector<std::int64_t>& ids);
    db::sqlite::Connection db_;
};

// "line-" and 128 random bits: a key no other line of any computer shares, given to each line
// the window Loads, so a line whose answer was lost is posted once when it is sent again.
std::string NewLineKey();

}  // namespace ovrin::queue
