/*
 * Keeps queued lines as rows of a private SQLite file, and adds, reads, counts, marks, mends and
 * removes them by id. A line's state sits in two columns. A refusal of '' means the line waits,
 * and any other text means the company refused it. sent = 1 means it went to the company with no
 * known answer. Each method prepares its statement anew. MarkSent and Remove over a list of ids
 * run in one transaction through RunOnEach. kColumns and LineOf must keep the same column order.
 */
#include "line_queue.h"

#include <cstdio>
#include <ctime>
#include <random>

#include "posting/adjustment_log.h"

namespace ovrin::queue {

namespace {
// Handed to OpenPrivate as the busy timeout, in milliseconds.
constexpr int kBusyTimeoutMs = 10000;

// AUTOINCREMENT keeps the ids of removed rows from being used again, so a later line gets a
// greater id and ORDER BY id stays the order taken. The UNIQUE posting_key makes an insert with a
// key already queued fail.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS line(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    taken_at TEXT NOT NULL,
    company TEXT NOT NULL,
    user TEXT NOT NULL,
    stock_code TEXT NOT NULL,
    product TEXT NOT NULL,
    quantity TEXT NOT NULL,
    total_cost TEXT NOT NULL,
    unit_cost TEXT NOT NULL,
    sale_price TEXT NOT NULL,
    lot TEXT NOT NULL,
    expiry TEXT NOT NULL,
    posting_key TEXT NOT NULL UNIQUE,
    sent INTEGER NOT NULL DEFAULT 0,
    refusal TEXT NOT NULL DEFAULT '');
)sql";

constexpr const char* kColumns =
    "id, taken_at, company, user, stock_code, product, quantity, total_cost, unit_cost,"
    " sale_price, lot, expiry, posting_key, sent, refusal";

// Reads the current row of a statement that selected kColumns, by position.
QueuedLine LineOf(const db::sqlite::Statement& row) {
    QueuedLine line;
    line.id = row.ColumnInt(0);
    line.taken_at = row.ColumnText(1);
    line.company = row.ColumnText(2);
    line.user = row.ColumnText(3);
    line.stock_code = row.ColumnText(4);
    line.product = row.ColumnText(5);
    line.quantity = row.ColumnText(6);
    line.total_cost = row.ColumnText(7);
    line.unit_cost = row.ColumnText(8);
    line.sale_price = row.ColumnText(9);
    line.lot = row.ColumnText(10);
    line.expiry = row.ColumnText(11);
    line.posting_key = row.ColumnText(12);
    line.sent = row.ColumnInt(13) != 0;
    line.refusal = row.ColumnText(14);
    return line;
}

// Binds the id as ?1 of a statement run once for its effect.
Status RunOn(db::sqlite::Connection& db, const char* sql, std::int64_t id) {
    Result<db::sqlite::Statement> statement = db.Prepare(sql);
    if (!statement) return Error{statement.error()};
    statement->Bind(1, id);
    return statement->Run();
}
}  // namespace

std::string NewLineKey() {
    // One device serves every call in the process.
    static std::random_device device;
    std::string key = "line-";
    for (int i = 0; i < 4; ++i) {
        char part[9];
        // Each of the four draws is written as eight hex digits into part, which holds them and
        // the terminator, so the key is "line-" followed by 32 hex digits.
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        key += part;
    }
    return key;
}

Result<LineQueue> LineQueue::Open(const std::filesystem::path& path) {
    Result<db::sqlite::Connection> db = db::sqlite::Connection::OpenPrivate(
        path.string(), kSchema, kBusyTimeoutMs, "the queued lines cannot be kept in ");
    if (!db) return Error{db.error()};
    return LineQueue(std::move(db.value()));
}

Result<QueuedLine> LineQueue::Add(QueuedLine line) {
    // A key and a time already set are kept; only empty ones are filled in.
    if (line.posting_key.empty()) line.posting_key = NewLineKey();
    if (line.taken_at.empty()) line.taken_at = LocalDateTime(std::time(nullptr));
    // refusal is not inserted, so the line starts waiting with the column's default ''.
    Result<db::sqlite::Statement> insert = db_.Prepare(
        "INSERT INTO line(taken_at, company, user, stock_code, product, quantity, total_cost,"
        " unit_cost, sale_price, lot, expiry, posting_key, sent) VALUES (?1, ?2, ?3, ?4, ?5, ?6,"
        " ?7, ?8, ?9, ?10, ?11, ?12, ?13) RETURNING id");
    if (!insert) return Error{insert.error()};
    insert->Bind(1, line.taken_at)
        .Bind(2, line.company)
        .Bind(3, line.user)
        .Bind(4, line.stock_code)
        .Bind(5, line.product)
        .Bind(6, line.quantity)
        .Bind(7, line.total_cost)
        .Bind(8, line.unit_cost)
        .Bind(9, line.sale_price)
        .Bind(10, line.lot)
        .Bind(11, line.expiry)
        .Bind(12, line.posting_key)
        .Bind(13, std::int64_t{line.sent ? 1 : 0});
    // RETURNING makes the insert yield one row holding the new id; getting no row is reported as
    // an error.
    Result<bool> row = insert->Step();
    if (!row) return Error{row.error()};
    if (!row.value()) return Error{"the line was not kept"};
    line.id = insert->ColumnInt(0);
    insert->Reset();
    return line;
}

Result<std::vector<QueuedLine>> LineQueue::Lines(const std::string& company,
                                                 const std::string& user) {
    Result<db::sqlite::Statement> query =
        db_.Prepare(std::string("SELECT ") + kColumns +
                    " FROM line WHERE company = ?1 AND user = ?2 ORDER BY id");
    if (!query) return Error{query.error()};
    query->Bind(1, company).Bind(2, user);
    std::vector<QueuedLine> lines;
    Result<bool> row = query->Step();
    // Steps until no row is left or a step fails; a failure after some rows returns the error, and
    // the rows already read are dropped.
    for (; row && row.value(); row = query->Step())
        lines.push_back(LineOf(query.value()));
    if (!row) return Error{row.error()};
    return lines;
}

Result<int> LineQueue::Waiting(const std::string& company, const std::string& user) {
    Result<db::sqlite::Statement> query =
        db_.Prepare("SELECT count(*) FROM line WHERE company = ?1 AND user = ?2 AND refusal = ''");
    if (!query) return Error{query.error()};
    query->Bind(1, company).Bind(2, user);
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    // count(*) yields a row even when no line matches; the 0 covers a step that gives none.
    const int count = row.value() ? static_cast<int>(query->ColumnInt(0)) : 0;
    query->Reset();
    return count;
}

Status LineQueue::MarkSent(const std::vector<std::int64_t>& ids) {
    return RunOnEach("UPDATE line SET sent = 1 WHERE id = ?1", ids);
}

Status LineQueue::Remove(std::int64_t id) {
    // A single row, removed outside any transaction.
    return RunOn(db_, "DELETE FROM line WHERE id = ?1", id);
}

Status LineQueue::Remove(const std::vector<std::int64_t>& ids) {
    return RunOnEach("DELETE FROM line WHERE id = ?1", ids);
}

Status LineQueue::RunOnEach(const char* sql, const std::vector<std::int64_t>& ids) {
    // One transaction, so the disk is waited for once.
    Result<db::sqlite::Transaction> transaction = db::sqlite::Transaction::Begin(db_);
    if (!transaction) return Error{transaction.error()};
    // A failure on any id returns at once without Commit; an empty list begins and commits an
    // empty transaction.
    for (std::int64_t id : ids) {
        if (Status done = RunOn(db_, sql, id); !done) return done;
    }
    return transaction->Commit();
}

Status LineQueue::MarkRefused(std::int64_t id, const std::string& why) {
    Result<db::sqlite::Statement> update =
        db_.Prepare("UPDATE line SET refusal = ?2, sent = 0 WHERE id = ?1");
    if (!update) return Error{update.error()};
    // An empty reason is stored as "refused", since an empty refusal would count the line as
    // waiting. sent goes back to 0, so a mended line is sent without first being asked for by key.
    update->Bind(1, id).Bind(2, why.empty() ? std::string("refused") : why);
    return update->Run();
}

Status LineQueue::Mend(const QueuedLine& line) {
    // taken_at, posting_key, lot, expiry, company and user stay as they were; clearing refusal
    // puts the line back among the waiting.
    Result<db::sqlite::Statement> update = db_.Prepare(
        "UPDATE line SET stock_code = ?2, product = ?3, quantity = ?4, total_cost = ?5,"
        " unit_cost = ?6, sale_price = ?7, refusal = '' WHERE id = ?1");
    if (!update) return Error{update.error()};
    update->Bind(1, line.id)
        .Bind(2, line.stock_code)
        .Bind(3, line.product)
        .Bind(4, line.quantity)
        .Bind(5, line.total_cost)
        .Bind(6, line.unit_cost)
        .Bind(7, line.sale_price);
    return update->Run();
}

}  // namespace ovrin::queue
