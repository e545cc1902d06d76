#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_problem.h"
#include "platform/base/result.h"
#include "scoped_transaction.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ovrin::db::sqlite {

// A prepared statement. Values are always bound, never spliced into the SQL text.
class Statement {
  public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as SQLite numbers them.
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::string& text) {
        return Bind(index, std::string_view(text));
    }
    Statement& Bind(int index, double number);
    Statement& Bind(int index, std::int64_t number);
    Statement& Bind(int index, int number) {
        return Bind(index, static_cast<std::int64_t>(number));
    }
    Statement& BindNull(int index);

    // true: a row is ready to read; false: the statement has run to its end.
    Result<bool> Step();
    // Runs a statement that returns no rows.
    Status Run();
    // Ends the run and forgets the bound values.
    void Reset();
    // Ends the run; the bound values stay for the next one.
    void Rewind();

    // Columns are numbered from 0. Text is valid until the next Step or Reset.
    std::string_view ColumnText(int column) const;
    double ColumnDouble(int column) const;
    std::int64_t ColumnInt(int column) const;
    bool ColumnIsNull(int column) const;
    // Whether the column holds text in the current row (not a number, a blob or NULL).
    bool ColumnIsText(int column) const;
    int ColumnCount() const;

    bool valid() const { return stmt_ != nullptr; }
    sqlite3_stmt* handle() const { return stmt_; }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// One connection to one SQLite database file: the company file and the user's settings store.
class Connection {
  public:
    enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly };

    static Result<Connection> Open(const std::string& path, Mode mode);
    // A file of the user's own (mode 0600, and so the log SQLite makes beside it), made when it is
    // missing, with durable write-ahead logging and the schema's tables. A file that cannot be
    // made is told as unusable + path + the system's reason.
    static Result<Connection> OpenPrivate(const std::string& path, const char* schema,
                                          int busy_timeout_ms, const std::string& unusable);

    Connection() = default;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Status Exec(const char* sql);
    // BEGIN IMMEDIATE: the write lock is taken at once, waiting out a writer that holds it. Use
    // Transaction, which rolls back what it leaves uncommitted.
    Status Begin();
    Status Commit();
    void Rollback();
    Result<Statement> Prepare(std::string_view sql);
    // Closes the database; an error (the connection then stays open) while a statement is
    // unfinished. The checkpoint a close makes is not reported: a caller that needs the log
    // written back checkpoints first.
    Status Close();
    // The close neither writes the log back nor deletes it and the shared memory.
    void KeepLogOnClose();
    std::int64_t LastInsertRowId() const;
    int Changes() const;
    std::string LastErrorText() const;
    // The last failure's extended result code, and the system's errno behind it.
    int LastExtendedCode() const;
    int LastSystemError() const;
    // What lies behind the last failure; Other when nothing is open.
    FileProblem LastProblem() const;
    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

    // Durable write-ahead logging with a busy timeout: the settings every writer here uses.
    Status UseDurableWal(int busy_timeout_ms);

  private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when it goes out of scope uncommitted.
using Transaction = ScopedTransaction<Connection>;

// A file's bytes, at most limit of them, read through SQLite's own file layer; an error when it
// cannot be read. Closing a plain descriptor of a file drops every lock the process holds on it,
// SQLite's included, while SQLite keeps its own descriptor open until its locks go: so a company
// file is only ever read this way.
Result<std::string> ReadFileStart(const std::string& path, std::size_t limit);

}  // namespace ovrin::db::sqlite
