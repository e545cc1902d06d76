/*
 * Wraps SQLite's C interface in move-only owners: a Connection holds the database handle and
 * prepares Statements, which finalize their compiled query and use the handle only for its error
 * text. Failures become Error values carrying SQLite's message. OpenPrivate creates the file, sets
 * durable write-ahead logging, then runs the schema. ReadFileStart reads bytes through the default
 * file layer without opening a database.
 */
#include "sqlite_connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ovrin::db::sqlite {

namespace {
Error SqlError(sqlite3* db, const char* what) {
    std::string text = what;
    text += ": ";
    text += db ? sqlite3_errmsg(db) : "out of memory";
    return Error{text};
}
}  // namespace

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, std::string_view text) {
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    const char* data = text.empty() ? "" : text.data();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
    sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::Bind(int index, double number) {
    sqlite3_bind_double(stmt_, index, number);
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t number) {
    sqlite3_bind_int64(stmt_, index, number);
    return *this;
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

Result<bool> Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Error error = SqlError(db_, "Database step failed");
    // The message is read first; the reset then readies the statement for another run.
    sqlite3_reset(stmt_);
    return error;
}

Status Statement::Run() {
    Result<bool> stepped = Step();
    // Reset whether or not the step worked, so a statement run once never holds its read open;
    // bindings are kept.
    sqlite3_reset(stmt_);
    if (!stepped) return Error{stepped.error()};
    return {};
}

void Statement::Rewind() {
    if (stmt_) sqlite3_reset(stmt_);
}

void Statement::Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string_view Statement::ColumnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // A NULL column gives an empty view, the same as empty text; ColumnIsNull tells them apart.
    if (!text) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

double Statement::ColumnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}
std::int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
bool Statement::ColumnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
bool Statement::ColumnIsText(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_TEXT;
}
int Statement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

Result<Connection> Connection::Open(const std::string& path, Mode mode) {
    // NOMUTEX means SQLite adds no locking of its own, so a connection must not be used by two
    // threads at once.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case Mode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::ReadWriteCreate:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case Mode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still returns a handle, which holds the message and must be
        // closed.
        Error error = SqlError(db, ("Could not open " + path).c_str());
        sqlite3_close(db);
        return error;
    }
    // With extended codes on, failures carry subcodes such as an IOERR kind; callers mask with
    // 0xFF for the primary code.
    sqlite3_extended_result_codes(db, 1);
    return Connection(db);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // sqlite3_close_v2 never refuses: with statements still unfinalized, it defers the close
        // until the last one is finalized.
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    sqlite3_close_v2(db_);
}

Status Connection::Close() {
    if (!db_) return {};
    // Unlike the destructor, sqlite3_close fails with SQLITE_BUSY while a statement is
    // unfinalized; db_ is then kept so the caller can finalize and try again.
    int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) return SqlError(db_, "Could not close the database");
    db_ = nullptr;
    return {};
}

void Connection::KeepLogOnClose() {
    if (db_) (void)sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

Status Connection::Exec(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    // Uses SQLite's own message when exec gave one, else the generic text for the code; that
    // message is allocated by SQLite, hence sqlite3_free.
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return Error{text};
}

Result<Statement> Connection::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // The length lets sql be unterminated; with no tail pointer, only its first statement is
    // compiled. PERSISTENT marks it for reuse.
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) return SqlError(db_, "Database query failed");
    return Statement(db_, stmt);
}

std::int64_t Connection::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}
int Connection::Changes() const {
    return sqlite3_changes(db_);
}
std::string Connection::LastErrorText() const {
    return db_ ? sqlite3_errmsg(db_) : "";
}
int Connection::LastExtendedCode() const {
    return sqlite3_extended_errcode(db_);
}
int Connection::LastSystemError() const {
    return sqlite3_system_errno(db_);
}

Result<Connection> Connection::OpenPrivate(const std::string& path, const char* schema,
                                           int busy_timeout_ms, const std::string& unusable) {
    // Made by hand first, so the file and the log SQLite makes beside it are the user's alone.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Error{unusable + path + ": " + std::strerror(errno)};
    ::close(fd);
    Result<Connection> db = Open(path, Mode::ReadWrite);
    if (!db) return Error{db.error()};
    if (Status durable = db->UseDurableWal(busy_timeout_ms); !durable)
        return Error{durable.error()};
    if (Status made = db->Exec(schema); !made) return Error{made.error()};
    return db;
}

Status Connection::UseDurableWal(int busy_timeout_ms) {
    sqlite3_busy_timeout(db_, busy_timeout_ms);
    Result<Statement> mode = Prepare("PRAGMA journal_mode=WAL");
    if (!mode) return Error{mode.error()};
    Result<bool> row = mode->Step();
    if (!row) return Error{row.error()};
    if (!row.value() || mode->ColumnText(0) != "wal") {
        return Error{"The database could not switch to write-ahead logging"};
    }
    // FULL syncs the log at each commit, so a committed transaction survives power loss.
    return Exec("PRAGMA synchronous=FULL");
}

Status Connection::Begin() {
    // The busy timeout covers a writer that holds the lock. A busy answer that comes back at
    // once (a snapshot gone stale under a statement another object left open on this
    // connection, or a log being recovered) is tried again for a while before giving up.
    constexpr int kAttempts = 200;
    // Example: if BEGIN answers busy after 3 ms, under kAtOnce, it sleeps 10 ms and retries, up to
    // 200 times. If it answers busy after 100 ms or more, it fails at once.
    constexpr auto kAtOnce = std::chrono::milliseconds(100);
    for (int attempt = 1;; ++attempt) {
        auto started = std::chrono::steady_clock::now();
        // IMMEDIATE takes the write lock now, waiting up to the busy timeout, instead of at the
        // first write.
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return {};
        // A busy answer after the whole timeout is a writer that kept the lock: not tried again.
        bool waited = std::chrono::steady_clock::now() - started >= kAtOnce;
        // Masking brings extended busy codes, such as a stale snapshot or a recovery, down to
        // SQLITE_BUSY.
        if ((rc & 0xFF) != SQLITE_BUSY || waited || attempt == kAttempts) {
            return SqlError(db_, "The write could not begin");
        }
        sqlite3_sleep(10);
    }
}

Status Connection::Commit() {
    return Exec("COMMIT");
}

void Connection::Rollback() {
    // SQLite also rolls back what is left when the connection closes.
    (void)Exec("ROLLBACK");
}

FileProblem Connection::LastProblem() const {
    if (!IsOpen()) return FileProblem::Other;
    return ClassifyFailure(LastExtendedCode(), LastSystemError());
}

Result<std::string> ReadFileStart(const std::string& path, std::size_t limit) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) return Error{"No file layer to read " + path};
    // xOpen expects a name laid out as SQLite builds its own; here it has empty journal and log
    // names and no parameters.
    sqlite3_filename name = sqlite3_create_filename(path.c_str(), "", "", 0, nullptr);
    if (!name) return Error{"Could not read " + path + ": out of memory"};
    // szOsFile bytes are rounded up to whole max_align_t units so the file object is aligned: say
    // 120 bytes in 16-byte units gives 8 units. The storage starts zeroed.
    std::vector<std::max_align_t> storage(
        (static_cast<std::size_t>(vfs->szOsFile) + sizeof(std::max_align_t) - 1) /
        sizeof(std::max_align_t));
    auto* file = reinterpret_cast<sqlite3_file*>(storage.data());
    int rc = vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, nullptr);
    sqlite3_int64 size = 0;
    if (rc == SQLITE_OK) rc = file->pMethods->xFileSize(file, &size);
    std::string bytes(std::min<std::size_t>(static_cast<std::size_t>(size), limit), '\0');
    if (rc == SQLITE_OK && !bytes.empty()) {
        rc = file->pMethods->xRead(file, bytes.data(), static_cast<int>(bytes.size()), 0);
    }
    // A failed open may still leave a file to close.
    if (file->pMethods) file->pMethods->xClose(file);
    sqlite3_free_filename(name);
    if (rc != SQLITE_OK) return Error{"Could not read " + path + ": " + sqlite3_errstr(rc)};
    return bytes;
}

}  // namespace ovrin::db::sqlite
