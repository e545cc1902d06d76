#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/db/database.h"
#include "server_settings.h"

struct pg_conn;
struct pg_result;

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

// PostgreSQL's SQL where it differs.
const db::Dialect& PgDialect();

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

    const db::Dialect& dialect() const override { return PgDialect(); }
    bool IsLocalFile() const override { return false; }
    Result<db::Statement> Prepare(std::string_view sql) override;
    // Single-row mode: each Step reads one row off the connection.
    Result<db::Statement> PrepareStreamed(std::string_view sql) override;
    Status Exec(std::string_view sql) override;
    // libpq's pipeline mode: one round trip for all of them.
    Status SendTogether(const std::vector<db::Statement*>& statements) override;
    bool Pipelines() const override { return true; }
    bool CountsCodePoints() const override;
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
    // With fresh, the name is only chosen: the caller prepares it in its pipeline and fresh
    // says whether it must.
    Result<std::string> PreparedName(const std::string& sql, const std::string& types,
                                     bool* fresh = nullptr);
    // The server's last message, on one line.
    std::string LastErrorText() const;

    // Makes the connection ready for a new exchange: a streamed run's rows are read first; after
    // a quiet spell the link is checked with one empty query; a link found dropped outside a
    // transaction is made again (Reconnect). An error when it cannot be.
    Status Settle();
    // Connects again with the same settings, forgets the prepared statements and runs what
    // WhenReconnected asked for; once per call, never inside another reconnection.
    Status Reconnect();
    void WhenReconnected(std::function<Status(db::Database&)> step) override {
        after_reconnect_.push_back(std::move(step));
    }
    // How long the connection may sit unused before its next use checks the link first.
    void SetIdleCheck(std::chrono::milliseconds after) { idle_check_ = after; }
    // Whether the last exchange left a transaction open; and whether the link is gone.
    bool OutsideTransaction() const { return !in_transaction_; }
    bool LinkLost() const;
    // The same, sure: when libpq has not seen a drop yet, one empty query asks.
    bool ProbeLost();
    // Takes the link for lost when a failure says so.
    void NoteFailure(const pg_result* result);
    // Records whether the connection is inside a transaction, after an exchange.
    void Note();
    void SetStream(RowStream* stream) { stream_ = stream; }

    // The next result of the exchange under way, as PQgetResult gives it, waited for no longer
    // than the server may stay silent (AwaitAnswer).
    std::unique_ptr<pg_result, void (*)(pg_result*)> NextResult();
    // The last result of a query sent with PQsend..., as PQexec gives it (stopping at COPY).
    std::unique_ptr<pg_result, void (*)(pg_result*)> LastResult();
    // Why result (or the connection) failed, on one line; a server that fell silent is named.
    std::string Why(const pg_result* result) const;
    // The server said nothing in time and the link was cut. What was sent is not asked again on
    // a new connection at once: the silent session may still be at work on it, holding what it
    // holds, and a hung server would only keep the next try waiting too.
    bool Silent() const { return silent_; }

  private:
    PgDatabase(pg_conn* conn, ServerSettings settings);
    // Waits until the server's answer can be read without blocking. When the server says
    // nothing for as long as the connection's tcp_user_timeout (20 s by default), a new
    // connection is tried: a server that takes it is at work and is waited for again, one that
    // does not (within connect_timeout) is taken for gone, the link is cut and every wait on it
    // ends. A link that stopped passing data on beyond this computer (a relay, a NAT that forgot
    // it) is noticed so, which the TCP keepalives alone cannot tell while the near end answers.
    void AwaitAnswer();
    bool ServerStillAnswers() const;
    std::unique_ptr<pg_result, void (*)(pg_result*)> ExecWithin(const char* sql);
    Result<db::Statement> MakeStatement(std::string_view sql, bool streamed);
    Status ExecOnce(std::string_view sql);
    // answered: every statement got an answer, failed or not (false when the link went).
    Status SendOnce(const std::vector<db::Statement*>& statements, bool& answered);

    pg_conn* conn_ = nullptr;
    ServerSettings settings_;
    bool broken_ = false;  // the link is known to be gone though libpq has not said so
    std::unordered_map<std::string, std::string> prepared_;
    std::unordered_map<std::string, std::string> pending_;  // being prepared in a pipeline
    long names_ = 0;
    RowStream* stream_ = nullptr;
    std::chrono::steady_clock::time_point last_used_ = std::chrono::steady_clock::now();
    std::chrono::milliseconds idle_check_{std::chrono::seconds(30)};
    bool in_transaction_ = false;
    bool reviving_ = false;
    std::string lost_;  // why the connection is no use after a reconnection, "" while it is
    std::vector<std::function<Status(db::Database&)>> after_reconnect_;
    std::chrono::milliseconds answer_within_{std::chrono::seconds(20)};
    bool silent_ = false;  // the server said nothing in time: the link was cut
};

}  // namespace ovrin::pg
