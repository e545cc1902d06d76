#include "sqlite_database.h"

#include <sqlite3.h>

#include <string>

namespace ovrin::db {

namespace {
class SqliteStatement : public StatementImpl {
  public:
    SqliteStatement(sqlite::Statement statement, std::string sql,
                    std::weak_ptr<StatementCache> cache)
        : statement_(std::move(statement)), sql_(std::move(sql)), cache_(std::move(cache)) {}
    ~SqliteStatement() override {
        // Reset first: a statement left mid-run would hold its read open while it is kept.
        statement_.Reset();
        if (auto cache = cache_.lock()) cache->Keep(std::move(sql_), std::move(statement_));
    }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void Bind(int index, std::string_view text) override { statement_.Bind(index, text); }
    void Bind(int index, double number) override { statement_.Bind(index, number); }
    void Bind(int index, std::int64_t number) override { statement_.Bind(index, number); }
    void BindNull(int index) override { statement_.BindNull(index); }
    Result<bool> Step() override { return statement_.Step(); }
    void Reset(bool keep_bindings) override {
        if (keep_bindings) {
            statement_.Rewind();
        } else {
            statement_.Reset();
        }
    }
    std::string_view ColumnText(int column) const override { return statement_.ColumnText(column); }
    double ColumnDouble(int column) const override { return statement_.ColumnDouble(column); }
    std::int64_t ColumnInt(int column) const override { return statement_.ColumnInt(column); }
    bool ColumnIsNull(int column) const override { return statement_.ColumnIsNull(column); }
    int ColumnCount() const override { return statement_.ColumnCount(); }

  private:
    sqlite::Statement statement_;
    std::string sql_;
    std::weak_ptr<StatementCache> cache_;
};
}  // namespace

sqlite::Statement StatementCache::Take(const std::string& sql) {
    auto found = kept_.find(sql);
    if (found == kept_.end() || found->second.empty()) return {};
    sqlite::Statement statement = std::move(found->second.back());
    found->second.pop_back();
    --count_;
    return statement;
}

void StatementCache::Keep(std::string sql, sqlite::Statement statement) {
    if (!statement.valid() || count_ >= kMostKept) return;
    kept_[std::move(sql)].push_back(std::move(statement));
    ++count_;
}

namespace {
std::string LogOf(const std::string& path) {
    return path + "-wal";
}
}  // namespace

SqliteDatabase::SqliteDatabase(sqlite::Connection db) : db_(std::move(db)) {
    const char* path = db_.IsOpen() ? sqlite3_db_filename(db_.handle(), "main") : nullptr;
    if (!path || !*path) return;
    path_ = path;
    log_ = IdentityOf(LogOf(path_));
}

Status SqliteDatabase::Close() {
    transaction_.reset();
    cache_ = std::make_shared<StatementCache>();
    return db_.Close();
}

Status SqliteDatabase::CheckStillInPlace() {
    constexpr const char* kMoved =
        "The company file or its log was replaced or deleted by another program while it was open";
    if (moved_) return Error{kMoved};
    if (path_.empty()) return {};
    // SQLite compares the file it has open with the one at its name.
    int file_moved = 0;
    (void)sqlite3_file_control(db_.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &file_moved);
    // The log is made by the first read of a logged file: seen then, it must stay that log.
    if (!log_) log_ = IdentityOf(LogOf(path_));
    if (!file_moved && (!log_ || IdentityOf(LogOf(path_)) == log_)) return {};
    moved_ = true;
    // Closing would write this connection's log back into the file it has open and delete the
    // log and shared memory by their names, which may now be the company's in place: neither.
    db_.KeepLogOnClose();
    return Error{kMoved};
}

Result<Statement> SqliteDatabase::Prepare(std::string_view sql) {
    std::string text(sql);
    sqlite::Statement kept = cache_->Take(text);
    if (!kept.valid()) {
        Result<sqlite::Statement> prepared = db_.Prepare(sql);
        if (!prepared) return Error{prepared.error()};
        kept = std::move(prepared.value());
    }
    return Statement(std::make_unique<SqliteStatement>(std::move(kept), std::move(text), cache_));
}

Status SqliteDatabase::Exec(std::string_view sql) {
    return db_.Exec(std::string(sql).c_str());
}

bool SqliteDatabase::Reachable() const {
    if (!db_.IsOpen() || moved_) return false;
    switch (db_.LastExtendedCode() & 0xFF) {
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return false;
        default:
            return true;
    }
}

std::optional<FileProblem> SqliteDatabase::LastFileProblem() const {
    return db_.LastProblem();
}

Status SqliteDatabase::Begin() {
    if (transaction_) return Error{"A transaction is already open"};
    if (!refusal_.empty()) return Error{refusal_};
    if (Status in_place = CheckStillInPlace(); !in_place) {
        return Error{in_place.error() + "; nothing was written"};
    }
    Result<sqlite::Transaction> begun = sqlite::Transaction::Begin(db_);
    if (!begun) return Error{begun.error()};
    transaction_.emplace(std::move(begun.value()));
    return {};
}

Status SqliteDatabase::Commit() {
    if (!transaction_) return Error{"No transaction is open"};
    Status done = transaction_->Commit();
    // A commit that failed leaves the transaction open for Rollback, so that the reason (a full
    // disk, say) can still be read from the connection.
    if (!done) return done;
    transaction_.reset();
    // Committed into a file or log that is no longer the company's: not in the company.
    if (Status in_place = CheckStillInPlace(); !in_place) {
        return Error{in_place.error() + "; what was written may not be in the company"};
    }
    return {};
}

}  // namespace ovrin::db
