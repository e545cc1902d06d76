#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ovrin::sql {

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
    // SQLite's storage class of the column in the current row (SQLITE_TEXT, SQLITE_INTEGER...).
    int ColumnType(int column) const;
    int ColumnCount() const;

    bool valid() const { return stmt_ != nullptr; }
    sqlite3_stmt* handle() const { return stmt_; }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// One connection to one SQLite database file.
class Database {
  public:
    enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly };

    static Result<Database> Open(const std::string& path, Mode mode);

    Database() = default;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    Status Exec(const char* sql);
    Result<Statement> Prepare(std::string_view sql);
    std::int64_t LastInsertRowId() const;
    int Changes() const;
    std::string LastErrorText() const;
    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

    // Durable write-ahead logging with a busy timeout: the settings every writer here uses.
    Status UseDurableWal(int busy_timeout_ms);

  private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when it goes out of scope uncommitted.
class Transaction {
  public:
    static Result<Transaction> Begin(Database& db);
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    ~Transaction();
    Status Commit();

  private:
    explicit Transaction(Database* db) : db_(db) {}
    Database* db_ = nullptr;
};

}  // namespace ovrin::sql
