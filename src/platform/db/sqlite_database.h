#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "database.h"
#include "sqlite_connection.h"

namespace ovrin::db {

// Prepared statements of one connection kept by their SQL text once their users are done with
// them, so what a posting runs every time is compiled once per connection.
class StatementCache {
  public:
    // A kept statement of that text, reset, or an invalid one.
    sqlite::Statement Take(const std::string& sql);
    void Keep(std::string sql, sqlite::Statement statement);

  private:
    static constexpr std::size_t kMostKept = 64;
    std::unordered_map<std::string, std::vector<sqlite::Statement>> kept_;
    std::size_t count_ = 0;
};

// SQLite's SQL where it differs.
const Dialect& SqliteDialect();

// The database interface over one SQLite connection.
class SqliteDatabase : public Database {
  public:
    explicit SqliteDatabase(sqlite::Connection db) : db_(std::move(db)) {}

    const Dialect& dialect() const override { return SqliteDialect(); }
    bool IsLocalFile() const override { return true; }
    Result<Statement> Prepare(std::string_view sql) override;
    Status Exec(std::string_view sql) override;
    Result<std::int64_t> LastInsertId() override { return db_.LastInsertRowId(); }
    // BEGIN IMMEDIATE: the write lock is taken at once, so what is read inside stays current.
    Status Begin() override;
    Status Commit() override;
    void Rollback() override { transaction_.reset(); }
    bool Reachable() const override;
    std::optional<FileProblem> LastFileProblem() const override;

    sqlite::Connection& sqlite() { return db_; }

  private:
    sqlite::Connection db_;
    std::optional<sqlite::Transaction> transaction_;
    // Last, so the kept statements are finalized before the connection closes.
    std::shared_ptr<StatementCache> cache_ = std::make_shared<StatementCache>();
};

}  // namespace ovrin::db
