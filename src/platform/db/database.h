#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_problem.h"
#include "platform/base/result.h"
#include "scoped_transaction.h"

namespace ovrin::db {

// What one backend does for a prepared statement. Placeholders are written ?1, ?2 ... in the SQL
// text whatever the backend; parameters are numbered from 1, columns from 0.
class StatementImpl {
  public:
    virtual ~StatementImpl() = default;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void Bind(int index, double number) = 0;
    virtual void Bind(int index, std::int64_t number) = 0;
    virtual void BindNull(int index) = 0;
    virtual Result<bool> Step() = 0;
    // Ends the run so the statement can run again; keep_bindings keeps the values bound.
    virtual void Reset(bool keep_bindings) = 0;
    virtual std::string_view ColumnText(int column) const = 0;
    virtual double ColumnDouble(int column) const = 0;
    virtual std::int64_t ColumnInt(int column) const = 0;
    virtual bool ColumnIsNull(int column) const = 0;
    virtual int ColumnCount() const = 0;
};

// A prepared statement of any backend. Values are always bound, never spliced into the SQL text.
class Statement {
  public:
    Statement() = default;
    explicit Statement(std::unique_ptr<StatementImpl> impl) : impl_(std::move(impl)) {}

    Statement& Bind(int index, std::string_view text) {
        impl_->Bind(index, text);
        return *this;
    }
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::string& text) {
        return Bind(index, std::string_view(text));
    }
    Statement& Bind(int index, double number) {
        impl_->Bind(index, number);
        return *this;
    }
    Statement& Bind(int index, std::int64_t number) {
        impl_->Bind(index, number);
        return *this;
    }
    Statement& Bind(int index, int number) {
        return Bind(index, static_cast<std::int64_t>(number));
    }
    Statement& BindNull(int index) {
        impl_->BindNull(index);
        return *this;
    }

    // true: a row is ready to read; false: the statement has run to its end.
    Result<bool> Step() { return impl_->Step(); }
    // Runs a statement that returns no rows; the bound values stay for the next run.
    Status Run();
    // Ends the run and forgets the bound values.
    void Reset() {
        if (impl_) impl_->Reset(false);
    }

    // Text is valid until the next Step or Reset.
    std::string_view ColumnText(int column) const { return impl_->ColumnText(column); }
    double ColumnDouble(int column) const { return impl_->ColumnDouble(column); }
    std::int64_t ColumnInt(int column) const { return impl_->ColumnInt(column); }
    bool ColumnIsNull(int column) const { return impl_->ColumnIsNull(column); }
    int ColumnCount() const { return impl_->ColumnCount(); }

    bool valid() const { return impl_ != nullptr; }
    StatementImpl* impl() const { return impl_.get(); }

  private:
    std::unique_ptr<StatementImpl> impl_;
};

// Rows added to one table in bulk: COPY on a server, a prepared insert on SQLite. Values go in
// column order, then EndRow; nothing is sure to be stored until Finish says so.
class BulkInsert {
  public:
    virtual ~BulkInsert() = default;
    virtual void Text(std::string_view text) = 0;
    virtual void Number(double number) = 0;
    virtual void Int(std::int64_t number) = 0;
    virtual void Null() = 0;
    virtual Status EndRow() = 0;
    virtual Status Finish() = 0;
    // The row (from 0) a failure of EndRow or Finish was about, when the database named one.
    virtual std::optional<std::size_t> FailedRow() const = 0;
};

// A column's type as a table declares it: a key's includes its PRIMARY KEY, an automatic key's the
// numbering of new rows.
enum class ColumnType { Key, AutoKey, Int, BigInt, Real, Text };

// The SQL text that differs between backends; the rest is the same for all. Names (product codes,
// user names, barcodes) compare without regard to ASCII case: SQLite's columns carry COLLATE
// NOCASE, PostgreSQL compares lower(... COLLATE "C"), which its indexes are built on.
class Dialect {
  public:
    virtual ~Dialect() = default;
    // column = ?parameter, ignoring case.
    std::string SameName(std::string_view column, int parameter) const {
        return SameNames(column, Parameter(parameter));
    }
    // column = other column, ignoring case; on SQLite the left one must carry NameCollation.
    virtual std::string SameNames(std::string_view column, std::string_view other) const = 0;
    // column starts with ?parameter, ignoring case.
    virtual std::string StartsWith(std::string_view column, int parameter) const = 0;
    // Appended to a query inside a write transaction, to lock the rows of table it reads until
    // the commit; nothing where the writer already holds the whole file.
    virtual std::string LockRows(std::string_view table) const = 0;
    // Declared after a text column's type so SameNames compares it as the tables' names.
    virtual std::string_view NameCollation() const = 0;
    // What a unique index on a name column is built on, as written between the parentheses of
    // CREATE INDEX and of an upsert's ON CONFLICT.
    virtual std::string NameKey(std::string_view column) const = 0;
    // column is prefix (plain letters) followed by exactly digits decimal digits.
    virtual std::string PrefixThenDigits(std::string_view column, std::string_view prefix,
                                         int digits) const = 0;
    // A query without parameters giving the version of the company's tables' layout.
    virtual std::string_view LayoutVersionQuery() const = 0;
    // What a column of that type is declared as; BigInt's is also what a cast to a whole number
    // names.
    virtual std::string_view TypeOf(ColumnType type) const = 0;
    // Declared after a text column's type so it compares byte by byte; "" where all do.
    virtual std::string_view BytewiseCollation() const = 0;
    // Whether a name column is kept unique by an index on its NameKey; otherwise it is declared
    // UNIQUE with its NameCollation.
    virtual bool NamesUniqueByIndex() const = 0;
    // The statements marking new tables with the version of their layout, and those moving the
    // mark of existing ones on to version.
    virtual std::string NewLayoutVersion(int version) const = 0;
    virtual std::string SetLayoutVersion(int version) const = 0;
    // A query that takes a lock on the whole number ?1, held until the session ends, and answers
    // 1 when it got it; "" where there are no sessions to hold one (a file: a lock file serves).
    virtual std::string_view TrySessionLock() const = 0;

  protected:
    // ?number
    static std::string Parameter(int number);
    // The start of column as long as ?parameter.
    static std::string StartOf(std::string_view column, int parameter);
};

// The code of an Error from opening a database whose server did not answer at all: not a refusal,
// so neither the company nor the user is known to be wrong.
inline constexpr long kNoAnswer = 13;

// One open connection to a company's database, SQLite or a server.
class Database {
  public:
    virtual ~Database() = default;
    // This backend's SQL where it differs from the others'.
    virtual const Dialect& dialect() const = 0;
    // A company file on this computer: its writer holds the whole file, a user name is held by a
    // lock file beside it, asking Reachable costs nothing, and another program may move a newer
    // layout into it while it is open. A server holds names and layout itself.
    virtual bool IsLocalFile() const = 0;
    virtual Result<Statement> Prepare(std::string_view sql) = 0;
    // The same for a query of many rows that are read one by one: they come as they are read,
    // never held all at once. Another statement run before the end reads the rest into memory.
    virtual Result<Statement> PrepareStreamed(std::string_view sql) { return Prepare(sql); }
    // Sends the statements, with their bound values, in one exchange where the backend can (a
    // server's pipeline): the caller then Steps each, in this order, to read what it gave; the
    // first failure is returned by its Step and the statements after it did not run. A backend
    // without pipelines runs each at its first Step.
    virtual Status SendTogether(const std::vector<Statement*>& statements) {
        (void)statements;
        return {};
    }
    // Whether SendTogether really sends the statements in one exchange.
    virtual bool Pipelines() const { return false; }
    // Whether the backend's text functions (left, length) count Unicode characters, as the
    // program does; not so on a server whose encoding is SQL_ASCII, which counts bytes.
    virtual bool CountsCodePoints() const { return true; }
    // A step to run again whenever the connection is made anew after its link dropped (a
    // session lock to take back); a file is never reconnected.
    virtual void WhenReconnected(std::function<Status(Database&)> step) { (void)step; }
    // Runs SQL without parameters (one statement or several).
    virtual Status Exec(std::string_view sql) = 0;
    // Adds rows to table's columns ("a, b, c"), inside the caller's transaction. Nothing else
    // may run on the connection until Finish.
    virtual Result<std::unique_ptr<BulkInsert>> BeginBulkInsert(std::string_view table,
                                                                std::string_view columns);
    // The id the last insert on this connection gave its row.
    virtual Result<std::int64_t> LastInsertId() = 0;

    // A write transaction: no other writer changes what it reads before it commits.
    virtual Status Begin() = 0;
    // Whether the last failure left the company within reach: false when the server's link is
    // gone or the file could not be read or locked at all, so a failed question has no answer.
    virtual bool Reachable() const = 0;
    // The last failure of a database file, to tell a full disk or a read-only folder from other
    // trouble; nothing for a server, which reports its own reasons.
    virtual std::optional<FileProblem> LastFileProblem() const { return std::nullopt; }
    // After a failed commit, Rollback ends what is left of the transaction.
    virtual Status Commit() = 0;
    virtual void Rollback() = 0;
};

// Begin ... Commit on the company's database, rolled back when it goes out of scope uncommitted.
using Transaction = ScopedTransaction<Database>;

// The first column of the first row of a query without parameters; an error when it gives none.
Result<std::int64_t> QueryInt(Database& db, std::string_view sql);

}  // namespace ovrin::db
