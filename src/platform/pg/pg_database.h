#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/db/database.h"
#include "server_settings.h"

struct pg_conn;

namespace ovrin::pg {

// A streamed statement whose rows are still coming in on the connection.
class RowStream {
  public:
    virtual ~RowStream() = default;
    // Reads the rest of the rows into memory, freeing the connection for another statement.
    virtual void Buffer() = 0;
    // The connection closes: no more rows will come.
    virtual void Detach() = 0;
};

// The database interface over one libpq connection. Every statement is a server-side prepared
// statement, prepared once per connection for each SQL text and set of parameter types, and run
// with its values bound as parameters.
class PgDatabase : public db::Database {
  public:
    // Connects; the password file is checked first (CheckPasswordFile).
    static Result<std::unique_ptr<PgDatabase>> Open(const ServerSettings& settings);
    ~PgDatabase() override;
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    db::Kind kind() const override { return db::Kind::Postgres; }
    Result<db::Statement> Prepare(std::string_view sql) override;
    // Single-row mode: each Step reads one row off the connection.
    Result<db::Statement> PrepareStreamed(std::string_view sql) override;
    Status Exec(std::string_view sql) override;
    // COPY ... FROM STDIN in text format.
    Result<std::unique_ptr<db::BulkInsert>> BeginBulkInsert(std::string_view table,
                                                            std::string_view columns) override;
    Result<std::int64_t> LastInsertId() override;
    Status Begin() override;
    Status Commit() override;
    void Rollback() override;
    bool Reachable() const override;

    pg_conn* handle() const { return conn_; }
    // The name of the server-side statement for this text and these parameter types, prepared
    // on first use.
    Result<std::string> PreparedName(const std::string& sql, const std::string& types);
    // The server's last message, on one line.
    std::string LastErrorText() const;

    // Makes the connection free for a new statement (a streamed run's rows are read first).
    void Settle();
    void SetStream(RowStream* stream) { stream_ = stream; }

  private:
    explicit PgDatabase(pg_conn* conn) : conn_(conn) {}
    Result<db::Statement> MakeStatement(std::string_view sql, bool streamed);

    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;
    RowStream* stream_ = nullptr;
};

}  // namespace ovrin::pg
