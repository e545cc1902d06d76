#pragma once

#include <optional>

#include "database.h"
#include "platform/base/sqlite_db.h"

namespace ovrin::db {

// The database interface over one SQLite connection.
class SqliteDatabase : public Database {
  public:
    explicit SqliteDatabase(sql::Database db) : db_(std::move(db)) {}

    Kind kind() const override { return Kind::Sqlite; }
    Result<Statement> Prepare(std::string_view sql) override;
    Status Exec(std::string_view sql) override;
    Result<std::int64_t> LastInsertId() override { return db_.LastInsertRowId(); }
    // BEGIN IMMEDIATE: the write lock is taken at once, so what is read inside stays current.
    Status Begin() override;
    Status Commit() override;
    void Rollback() override { transaction_.reset(); }
    bool Reachable() const override;

    sql::Database& sqlite() { return db_; }

  private:
    sql::Database db_;
    std::optional<sql::Transaction> transaction_;
};

}  // namespace ovrin::db
