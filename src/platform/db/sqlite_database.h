#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "database.h"
#include "platform/base/file_identity.h"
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
//
// Several programs share a company file through its write-ahead log. Should another program
// replace or delete the file or its log while this connection is open (a restore, a copy, or a
// program that took itself for the last user), what this connection writes reaches no one:
// each transaction checks before it begins and after it commits that both are still the ones
// it opened, and a connection that finds otherwise stops writing and no longer answers.
class SqliteDatabase : public Database {
  public:
    explicit SqliteDatabase(sqlite::Connection db);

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
    // Drops the kept statements and closes the connection (see sqlite::Connection::Close).
    Status Close();

    // An error when the file or its log is no longer the one this connection opened.
    Status CheckStillInPlace();
    // Every transaction is refused with reason from now on.
    void RefuseWrites(std::string reason) { refusal_ = std::move(reason); }

  private:
    sqlite::Connection db_;
    std::string path_;                 // empty for a database without a file
    std::optional<FileIdentity> log_;  // nothing until the log is seen
    bool moved_ = false;
    std::string refusal_;
    std::optional<sqlite::Transaction> transaction_;
    // Last, so the kept statements are finalized before the connection closes.
    std::shared_ptr<StatementCache> cache_ = std::make_shared<StatementCache>();
};

}  // namespace ovrin::db
