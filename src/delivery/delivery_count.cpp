/*
 * Keeps one delivery being counted in a private SQLite file: one header row and one row per line,
 * with quantities, costs and dates stored as text. Start writes the header and the note's matched
 * lines, and refuses while another delivery is open. Count adds each scanned box to a chosen line
 * or to a new one. Lines reads the lines back in insertion order. Close empties both tables so the
 * next Start can run. Start, Count and Close each work inside a transaction begun on the
 * connection.
 */
#include "delivery_count.h"

#include "entry/number_text.h"

namespace ovrin::delivery {

namespace {
// Passed to OpenPrivate as the busy timeout, in milliseconds.
constexpr int kBusyTimeoutMs = 10000;

// The CHECK on id limits the delivery table to one row, the delivery in progress. Line quantities
// are text, so Count compares them through CAST.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS delivery(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    company TEXT NOT NULL,
    number TEXT NOT NULL,
    supplier TEXT NOT NULL,
    blind INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS line(
    id INTEGER PRIMARY KEY,
    note_line INTEGER NOT NULL,
    stock_code TEXT NOT NULL,
    description TEXT NOT NULL,
    named TEXT NOT NULL,
    expected TEXT NOT NULL,
    counted TEXT NOT NULL,
    unit_cost TEXT NOT NULL,
    cost_from_note INTEGER NOT NULL,
    lot TEXT NOT NULL,
    expiry TEXT NOT NULL);
)sql";

// The order of these columns must match the indexes LineOf reads, 0 to 10.
constexpr const char* kLineColumns =
    "id, note_line, stock_code, description, named, expected, counted, unit_cost, cost_from_note,"
    " lot, expiry";

DeliveryCount::Line LineOf(const db::sqlite::Statement& row) {
    DeliveryCount::Line line;
    line.id = row.ColumnInt(0);
    line.note_line = static_cast<std::size_t>(row.ColumnInt(1));
    line.stock_code = row.ColumnText(2);
    line.description = row.ColumnText(3);
    line.named = row.ColumnText(4);
    line.expected = row.ColumnText(5);
    line.counted = row.ColumnText(6);
    line.unit_cost = row.ColumnText(7);
    line.cost_from_note = row.ColumnInt(8) != 0;
    line.lot = row.ColumnText(9);
    line.expiry = row.ColumnText(10);
    return line;
}

// id is left out so SQLite assigns it, and Count reads it back with LastInsertRowId.
// cost_from_note is stored as 0 or 1.
Status InsertLine(db::sqlite::Connection& db, const DeliveryCount::Line& line) {
    Result<db::sqlite::Statement> insert = db.Prepare(
        "INSERT INTO line(note_line, stock_code, description, named, expected, counted,"
        " unit_cost, cost_from_note, lot, expiry) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
        " ?10)");
    if (!insert) return Error{insert.error()};
    insert->Bind(1, static_cast<std::int64_t>(line.note_line))
        .Bind(2, line.stock_code)
        .Bind(3, line.description)
        .Bind(4, line.named)
        .Bind(5, line.expected)
        .Bind(6, line.counted)
        .Bind(7, line.unit_cost)
        .Bind(8, std::int64_t{line.cost_from_note ? 1 : 0})
        .Bind(9, line.lot)
        .Bind(10, line.expiry);
    return insert->Run();
}
}  // namespace

Result<DeliveryCount> DeliveryCount::Open(const std::filesystem::path& path) {
    Result<db::sqlite::Connection> db = db::sqlite::Connection::OpenPrivate(
        path.string(), kSchema, kBusyTimeoutMs, "the delivery being counted cannot be kept in ");
    if (!db) return Error{db.error()};
    return DeliveryCount(std::move(db.value()));
}

Result<std::optional<DeliveryCount::Header>> DeliveryCount::Current() {
    Result<db::sqlite::Statement> query =
        db_.Prepare("SELECT company, number, supplier, blind FROM delivery WHERE id = 1");
    if (!query) return Error{query.error()};
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    // No row means no delivery is open, which gives an empty optional rather than an error.
    if (!row.value()) return std::optional<Header>{};
    return std::optional<Header>{
        Header{std::string(query->ColumnText(0)), std::string(query->ColumnText(1)),
               std::string(query->ColumnText(2)), query->ColumnInt(3) != 0}};
}

Status DeliveryCount::Start(const Header& header, const std::vector<MatchedLine>& lines) {
    Result<db::sqlite::Transaction> transaction = db::sqlite::Transaction::Begin(db_);
    if (!transaction) return Error{transaction.error()};
    // Read inside the transaction, so the check for an open delivery and the insert that follows
    // belong to the same transaction.
    Result<std::optional<Header>> open = Current();
    if (!open) return Error{open.error()};
    if (open.value()) {
        // A second Start while one delivery is open fails, naming the open note's number and
        // supplier.
        return Error{"delivery note " + open.value()->number + " from " + open.value()->supplier +
                     " is being counted: post or drop it first"};
    }
    Result<db::sqlite::Statement> insert = db_.Prepare(
        "INSERT INTO delivery(id, company, number, supplier, blind) VALUES (1, ?1, ?2, ?3, ?4)");
    if (!insert) return Error{insert.error()};
    insert->Bind(1, header.company)
        .Bind(2, header.number)
        .Bind(3, header.supplier)
        .Bind(4, std::int64_t{header.blind ? 1 : 0});
    if (Status added = insert->Run(); !added) return added;
    for (const MatchedLine& matched : lines) {
        Line line;
        line.note_line = matched.note.line;
        line.stock_code = matched.stock_code;
        line.description = matched.description;
        line.named = matched.Named();
        line.expected = matched.units;
        // Every line starts at "0" counted, with the note's units as the expected text.
        line.counted = "0";
        line.unit_cost = matched.unit_cost;
        line.cost_from_note = matched.cost_from_note;
        line.lot = matched.note.lot;
        line.expiry = matched.note.expiry;
        if (Status added = InsertLine(db_, line); !added) return added;
    }
    return transaction->Commit();
}

Result<DeliveryCount::Line> DeliveryCount::Count(const std::string& stock_code,
                                                 const std::string& description,
                                                 const std::string& quantity,
                                                 const std::string& lot, const std::string& expiry,
                                                 const std::string& unit_cost, int qty_decimals,
                                                 bool cost_typed) {
    Result<db::sqlite::Transaction> transaction = db::sqlite::Transaction::Begin(db_);
    if (!transaction) return Error{transaction.error()};
    // The line of the same lot first, then the product's first line not yet filled, then its
    // first; a box of a lot only goes to a line of its lot or to one of no lot with nothing
    // counted yet. Codes compare as the company compares them, ignoring case.
    Result<db::sqlite::Statement> find = db_.Prepare(
        std::string("SELECT ") + kLineColumns +
        " FROM line WHERE stock_code = ?1 COLLATE NOCASE AND (?2 = '' OR lot = ?2 OR"
        " (lot = '' AND expected <> '' AND CAST(counted AS REAL) = 0))"
        " ORDER BY (lot = ?2 AND ?2 <> '') DESC,"
        " (expected <> '' AND CAST(counted AS REAL) < CAST(expected AS REAL)) DESC, id LIMIT 1");
    if (!find) return Error{find.error()};
    // With lot "L2", the query first picks a line of lot L2. Failing that, it picks a line with no
    // lot, something expected and nothing counted. A line of another lot is never picked. With an
    // empty lot every line of the code qualifies, and a line counted below its expected amount
    // comes before the rest, then the lowest id.
    find->Bind(1, stock_code).Bind(2, lot);
    Result<bool> found = find->Step();
    if (!found) return Error{found.error()};
    Line line;
    if (found.value()) {
        line = LineOf(*find);
        // The counted text becomes FormatSum of the old count and this box's quantity, at
        // qty_decimals.
        line.counted = FormatSum(line.counted, quantity, qty_decimals);
        // A line of no lot takes the box's lot and expiry, so later boxes of that lot sort to it
        // first.
        if (line.lot.empty() && !lot.empty()) {
            line.lot = lot;
            line.expiry = expiry;
        }
        // A typed, non-empty cost replaces the line's cost only when that cost did not come from
        // the note.
        if (cost_typed && !line.cost_from_note && !unit_cost.empty()) line.unit_cost = unit_cost;
        Result<db::sqlite::Statement> update = db_.Prepare(
            "UPDATE line SET counted = ?1, lot = ?2, expiry = ?3, unit_cost = ?4 WHERE id = ?5");
        if (!update) return Error{update.error()};
        update->Bind(1, line.counted)
            .Bind(2, line.lot)
            .Bind(3, line.expiry)
            .Bind(4, line.unit_cost)
            .Bind(5, line.id);
        if (Status counted = update->Run(); !counted) return Error{counted.error()};
    } else {
        // No line fits, so a new line is made with nothing expected, named by its code.
        line.stock_code = stock_code;
        line.description = description;
        line.named = "code " + stock_code;
        line.counted = FormatSum("0", quantity, qty_decimals);
        line.unit_cost = unit_cost;
        line.lot = lot;
        line.expiry = expiry;
        if (Status added = InsertLine(db_, line); !added) return Error{added.error()};
        // The new row's id is read back on the same connection before the commit.
        line.id = db_.LastInsertRowId();
    }
    if (Status committed = transaction->Commit(); !committed) return Error{committed.error()};
    return line;
}

Result<std::vector<DeliveryCount::Line>> DeliveryCount::Lines() {
    Result<db::sqlite::Statement> query =
        db_.Prepare(std::string("SELECT ") + kLineColumns + " FROM line ORDER BY id");
    if (!query) return Error{query.error()};
    std::vector<Line> lines;
    for (;;) {
        Result<bool> row = query->Step();
        if (!row) return Error{row.error()};
        // Rows come in id order, the order Start and Count inserted them.
        if (!row.value()) return lines;
        lines.push_back(LineOf(*query));
    }
}

Status DeliveryCount::SetBlind(bool blind) {
    // There is no WHERE clause, since the delivery table holds at most one row.
    Result<db::sqlite::Statement> update = db_.Prepare("UPDATE delivery SET blind = ?1");
    if (!update) return Error{update.error()};
    update->Bind(1, std::int64_t{blind ? 1 : 0});
    return update->Run();
}

Status DeliveryCount::Close() {
    Result<db::sqlite::Transaction> transaction = db::sqlite::Transaction::Begin(db_);
    if (!transaction) return Error{transaction.error()};
    // Both tables are emptied together, which lets Start open a new delivery afterwards.
    if (Status emptied = db_.Exec("DELETE FROM line; DELETE FROM delivery"); !emptied)
        return emptied;
    return transaction->Commit();
}

}  // namespace ovrin::delivery
