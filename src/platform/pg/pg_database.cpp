#include "pg_database.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "placeholders.h"

namespace ovrin::pg {

namespace {
// Parameter types sent with each statement, so the server never has to guess one.
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
constexpr Oid kFloat8 = 701;

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult*)>;

ResultPtr Wrap(PGresult* result) {
    return ResultPtr(result, PQclear);
}

std::string OneLine(const char* text) {
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    for (char& c : line) {
        if (c == '\n') c = ' ';
    }
    return line;
}

// A failed result's message, or the connection's when the result has none.
std::string Failure(pg_conn* conn, const PGresult* result) {
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message) message = PQerrorMessage(conn);
    return OneLine(message);
}

std::string NumberText(double number);

class PgStatement : public db::StatementImpl, public RowStream {
  public:
    PgStatement(PgDatabase& db, std::string sql, int parameters, bool streamed)
        : db_(&db),
          sql_(std::move(sql)),
          values_(static_cast<std::size_t>(parameters)),
          types_(static_cast<std::size_t>(parameters), 0),
          streamed_(streamed) {}
    ~PgStatement() override { EndStream(); }

    void Bind(int index, std::string_view text) override { Set(index, std::string(text), kText); }
    void Bind(int index, double number) override { Set(index, NumberText(number), kFloat8); }
    void Bind(int index, std::int64_t number) override {
        Set(index, std::to_string(number), kInt8);
    }
    void BindNull(int index) override { Set(index, std::nullopt, 0); }

    Result<bool> Step() override {
        if (streamed_) return StepStream();
        if (from_pipeline_) {
            from_pipeline_ = false;
            if (!pending_failure_.empty()) return Error{std::move(pending_failure_)};
            if (!result_) return Error{"Database step failed: no answer"};
        } else if (!result_) {
            Status run = Execute();
            if (!run) return Error{run.error()};
            row_ = -1;
        }
        if (row_ < rows_) ++row_;
        return row_ < rows_;
    }

    void Reset(bool keep_bindings) override {
        EndStream();
        from_pipeline_ = false;
        pending_failure_.clear();
        result_.reset();
        rows_ = 0;
        row_ = -1;
        running_ = false;
        if (!keep_bindings) {
            for (auto& value : values_)
                value.reset();
            std::fill(types_.begin(), types_.end(), 0);
        }
    }

    std::string_view ColumnText(int column) const override {
        if (!OnRow() || PQgetisnull(result_.get(), row_, column)) return {};
        return {PQgetvalue(result_.get(), row_, column),
                static_cast<std::size_t>(PQgetlength(result_.get(), row_, column))};
    }
    double ColumnDouble(int column) const override {
        std::string_view text = ColumnText(column);
        double number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        return number;
    }
    std::int64_t ColumnInt(int column) const override {
        std::string_view text = ColumnText(column);
        if (text == "t") return 1;  // a boolean column
        std::int64_t number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size()) return number;
        // A real number read as a whole one keeps its whole part, as SQLite gives it.
        return static_cast<std::int64_t>(ColumnDouble(column));
    }
    bool ColumnIsNull(int column) const override {
        return !OnRow() || PQgetisnull(result_.get(), row_, column);
    }
    int ColumnCount() const override { return result_ ? PQnfields(result_.get()) : 0; }

    // For a pipeline: the server-side name and the values to send.
    // The name, and whether the pipeline must prepare it first (fresh).
    Result<std::string> PipelineName(bool& fresh) {
        Reset(true);
        if (!db_) return Error{"Database step failed: the connection is closed"};
        return db_->PreparedName(sql_, Signature(), &fresh);
    }
    std::string Signature() const {
        std::string signature;
        for (Oid type : types_)
            signature += std::to_string(type) + ",";
        return signature;
    }
    std::vector<const char*> PipelineValues() const { return Values(); }
    // What the pipeline brought back for this statement; Step reads it. A failure is kept for
    // Step to report.
    void TakePipelineResult(ResultPtr result, std::string failure) {
        result_ = std::move(result);
        row_ = -1;
        rows_ = 0;
        pending_failure_.clear();
        if (!failure.empty()) {
            result_.reset();
            pending_failure_ = std::move(failure);
            from_pipeline_ = true;
            return;
        }
        Status taken = TakeResult();
        if (!taken) pending_failure_ = taken.error();
        // A transaction that met an error answers COMMIT with ROLLBACK.
        if (taken && sql_ == "COMMIT" && std::strcmp(PQcmdStatus(result_.get()), "COMMIT") != 0) {
            pending_failure_ = "The write was rolled back by the server";
        }
        from_pipeline_ = true;
    }

    // Another statement needs the connection: the rows not read yet are read into memory.
    void Buffer() override {
        while (ResultPtr next = db_->NextResult())
            buffered_.push_back(std::move(next));
        db_->SetStream(nullptr);
        attached_ = false;
    }
    // The connection is going: nothing more comes from it.
    void Detach() override {
        attached_ = false;
        db_ = nullptr;
    }

  private:
    bool OnRow() const { return result_ && row_ >= 0 && row_ < rows_; }

    void Set(int index, std::optional<std::string> value, Oid type) {
        if (result_ || running_) Reset(true);
        if (index < 1 || static_cast<std::size_t>(index) > values_.size()) return;
        values_[static_cast<std::size_t>(index - 1)] = std::move(value);
        types_[static_cast<std::size_t>(index - 1)] = type;
    }

    Result<std::string> Prepared() {
        if (!db_) return Error{"Database step failed: the connection is closed"};
        return db_->PreparedName(sql_, Signature());
    }

    std::vector<const char*> Values() const {
        std::vector<const char*> values;
        values.reserve(values_.size());
        for (const auto& value : values_)
            values.push_back(value ? value->c_str() : nullptr);
        return values;
    }

    Status Execute() {
        if (!db_) return Error{"Database step failed: the connection is closed"};
        if (Status settled = db_->Settle(); !settled) return settled;
        const bool outside = db_->OutsideTransaction();
        Status run = ExecuteOnce();
        // A read outside a transaction that met a dropped link is asked again, once, on a new
        // connection; a write is never sent twice.
        if (!run && outside && IsRead() && !db_->Silent() && db_->ProbeLost()) {
            Status back = db_->Reconnect();
            if (!back) return Error{run.error() + "; " + back.error()};
            run = ExecuteOnce();
        }
        return run;
    }

    Status ExecuteOnce() {
        Result<std::string> name = Prepared();
        if (!name) return Error{name.error()};
        std::vector<const char*> values = Values();
        const bool sent =
            PQsendQueryPrepared(db_->handle(), name->c_str(), static_cast<int>(values.size()),
                                values.data(), nullptr, nullptr, 0) == 1;
        result_ = sent ? db_->LastResult() : Wrap(nullptr);
        return TakeResult();
    }

  public:
    bool IsRead() const {
        return sql_.rfind("SELECT ", 0) == 0 && sql_.find(" FOR UPDATE") == std::string::npos;
    }
    const std::string& sql() const { return sql_; }

  private:
    Status TakeResult() {
        ExecStatusType status = result_ ? PQresultStatus(result_.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE) {
            rows_ = PQntuples(result_.get());
            if (db_ && status == PGRES_TUPLES_OK) db_->Note();
            return {};
        }
        if (status == PGRES_COMMAND_OK) {
            rows_ = 0;
            db_->Note();
            return {};
        }
        if (db_) db_->NoteFailure(result_.get());
        std::string why = db_ ? db_->Why(result_.get()) : "the connection is closed";
        result_.reset();
        return Error{"Database step failed: " + why};
    }

    // Rows one at a time as the server sends them (libpq's single-row mode): the whole result
    // is never held at once.
    Result<bool> StepStream() {
        if (!running_) {
            if (!db_) return Error{"Database step failed: the connection is closed"};
            if (Status settled = db_->Settle(); !settled) return Error{settled.error()};
            Result<std::string> name = Prepared();
            if (!name) return Error{name.error()};
            std::vector<const char*> values = Values();
            if (!PQsendQueryPrepared(db_->handle(), name->c_str(), static_cast<int>(values.size()),
                                     values.data(), nullptr, nullptr, 0)) {
                return Error{"Database step failed: " + OneLine(PQerrorMessage(db_->handle()))};
            }
            PQsetSingleRowMode(db_->handle());
            running_ = true;
            attached_ = true;
            db_->SetStream(this);
        }
        result_.reset();
        rows_ = 0;
        row_ = -1;
        ResultPtr next = NextResult();
        if (!next) return false;  // ran to its end before
        result_ = std::move(next);
        Status taken = TakeResult();
        if (!taken) {
            EndStream();
            return Error{taken.error()};
        }
        if (PQresultStatus(result_.get()) == PGRES_SINGLE_TUPLE) {
            row_ = 0;
            return true;
        }
        // The last, empty result closes the run.
        EndStream();
        result_.reset();
        rows_ = 0;
        return false;
    }

    ResultPtr NextResult() {
        if (!buffered_.empty()) {
            ResultPtr next = std::move(buffered_.front());
            buffered_.pop_front();
            return next;
        }
        if (!attached_ || !db_) return ResultPtr(nullptr, PQclear);
        return db_->NextResult();
    }

    // Reads and drops what is left of a run, so the connection is free again.
    void EndStream() {
        buffered_.clear();
        if (attached_ && db_) {
            while (db_->NextResult()) {
            }
            db_->SetStream(nullptr);
        }
        attached_ = false;
    }

    PgDatabase* db_;
    std::string sql_;
    std::vector<std::optional<std::string>> values_;
    std::vector<Oid> types_;
    bool streamed_;
    bool running_ = false;   // a streamed run was sent
    bool attached_ = false;  // its rows are still coming from the connection
    std::deque<ResultPtr> buffered_;
    bool from_pipeline_ = false;   // result_ came from a pipeline, not read by Step yet
    std::string pending_failure_;  // what the pipeline said went wrong with this statement
    ResultPtr result_{nullptr, PQclear};
    int rows_ = 0;
    int row_ = -1;
};

// Number text the server reads back exactly, as a bound parameter would carry it.
std::string NumberText(double number) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, number);
    std::string value = error == std::errc() ? std::string(text, end) : "NaN";
    if (value == "inf") value = "Infinity";
    if (value == "-inf") value = "-Infinity";
    if (value == "nan" || value == "-nan") value = "NaN";
    return value;
}

// Rows sent with COPY in its text format: fields split by tabs, rows by newlines, with
// backslash, tab, newline and carriage return escaped and \N for NULL. The rows go to the server
// in large pieces, so a million rows cost a handful of round trips.
class PgBulkInsert : public db::BulkInsert {
  public:
    explicit PgBulkInsert(pg_conn* conn) : conn_(conn) { buffer_.reserve(kPiece + 4096); }
    ~PgBulkInsert() override {
        // A bulk insert left unfinished is abandoned, and with it the caller's transaction.
        if (!finished_) {
            PQputCopyEnd(conn_, "abandoned");
            while (PGresult* result = PQgetResult(conn_))
                PQclear(result);
        }
    }

    void Text(std::string_view text) override {
        Separate();
        for (char c : text) {
            switch (c) {
                case '\\':
                    buffer_ += "\\\\";
                    break;
                case '\t':
                    buffer_ += "\\t";
                    break;
                case '\n':
                    buffer_ += "\\n";
                    break;
                case '\r':
                    buffer_ += "\\r";
                    break;
                default:
                    buffer_ += c;
            }
        }
    }
    void Number(double number) override {
        Separate();
        buffer_ += NumberText(number);
    }
    void Int(std::int64_t number) override {
        Separate();
        buffer_ += std::to_string(number);
    }
    void Null() override {
        Separate();
        buffer_ += "\\N";
    }
    Status EndRow() override {
        buffer_ += '\n';
        fields_ = 0;
        ++rows_;
        if (buffer_.size() >= kPiece) return Send();
        return {};
    }
    Status Finish() override {
        Status sent = Send();
        finished_ = true;
        if (PQputCopyEnd(conn_, sent ? nullptr : "not sent") != 1) {
            return Error{"Database write failed: " + OneLine(PQerrorMessage(conn_))};
        }
        ResultPtr result = Wrap(PQgetResult(conn_));
        while (PGresult* more = PQgetResult(conn_))
            PQclear(more);
        if (!sent) return sent;
        if (result && PQresultStatus(result.get()) == PGRES_COMMAND_OK) return {};
        // The server names the row of a refused value: "COPY stock, line 3".
        if (const char* context =
                result ? PQresultErrorField(result.get(), PG_DIAG_CONTEXT) : nullptr) {
            if (const char* line = std::strstr(context, ", line ")) {
                failed_row_ = std::strtoull(line + 7, nullptr, 10) - 1;
            }
        }
        return Error{"Database step failed: " + Failure(conn_, result.get())};
    }
    std::optional<std::size_t> FailedRow() const override { return failed_row_; }

  private:
    static constexpr std::size_t kPiece = 1 << 20;

    void Separate() {
        if (fields_++ > 0) buffer_ += '\t';
    }
    Status Send() {
        if (buffer_.empty()) return {};
        int put = PQputCopyData(conn_, buffer_.data(), static_cast<int>(buffer_.size()));
        buffer_.clear();
        if (put != 1) return Error{"Database write failed: " + OneLine(PQerrorMessage(conn_))};
        return {};
    }

    pg_conn* conn_;
    std::string buffer_;
    int fields_ = 0;
    std::size_t rows_ = 0;
    std::optional<std::size_t> failed_row_;
    bool finished_ = false;
};
// A sign-in that failed for want of the right password, told with the file it has to be in;
// "" for any other failure.
std::string SignInProblem(pg_conn* conn, const ServerSettings& settings) {
    const bool none = PQconnectionNeedsPassword(conn) != 0;
    const bool refused =
        std::strstr(PQerrorMessage(conn), "password authentication failed") != nullptr;
    if (!none && !refused) return {};
    std::string file = PasswordFileFor(settings);
    if (file.empty()) file = "~/.pgpass";
    const char* user = PQuser(conn);
    std::string who = std::string("the user ") + (user ? user : "");
    if (refused) {
        return "the server refused the password the password file " + file + " holds for " + who;
    }
    return "the server asks for a password for " + who + " and the password file " + file +
           " holds none for it (add a line host:port:database:user:password to it)";
}
}  // namespace

Result<std::unique_ptr<db::BulkInsert>> PgDatabase::BeginBulkInsert(std::string_view table,
                                                                    std::string_view columns) {
    if (Status settled = Settle(); !settled) return Error{settled.error()};
    std::string sql = "COPY " + std::string(table) + "(" + std::string(columns) + ") FROM STDIN";
    ResultPtr result = ExecWithin(sql.c_str());
    if (!result || PQresultStatus(result.get()) != PGRES_COPY_IN) {
        return Error{"Database write failed: " + Why(result.get())};
    }
    return std::unique_ptr<db::BulkInsert>(std::make_unique<PgBulkInsert>(conn_));
}

namespace {
// What libpq is given for settings: the company's own keywords, the link's defaults where it
// names none, and UTF-8. The texts are settings' own, or constants.
struct Keywords {
    std::vector<const char*> names;
    std::vector<const char*> values;
};
Keywords ConnectionKeywords(const ServerSettings& settings) {
    Keywords keywords;
    for (const auto& [keyword, value] : settings.keywords) {
        if (keyword == "client_encoding") continue;
        keywords.names.push_back(keyword.c_str());
        keywords.values.push_back(value.c_str());
    }
    // A server that does not answer is given up on after a while, not waited for forever; a
    // link that went dead is noticed within half a minute, not hours: an idle one by the
    // keepalives (10 s, then 2 probes 5 s apart), a busy one by the user timeout, and a live
    // link that brings nothing back by AwaitAnswer.
    static const std::pair<const char*, const char*> kLinkDefaults[] = {
        {"connect_timeout", "10"},    {"keepalives", "1"},       {"keepalives_idle", "10"},
        {"keepalives_interval", "5"}, {"keepalives_count", "2"}, {"tcp_user_timeout", "20000"}};
    for (const auto& [keyword, value] : kLinkDefaults) {
        if (!settings.Get(keyword).empty()) continue;
        keywords.names.push_back(keyword);
        keywords.values.push_back(value);
    }
    // Texts travel as UTF-8 whatever the server's own encoding.
    keywords.names.push_back("client_encoding");
    keywords.values.push_back("UTF8");
    keywords.names.push_back(nullptr);
    keywords.values.push_back(nullptr);
    return keywords;
}

// Whether the server takes no connection at all, asked with libpq's shortest wait so that a
// failed connection is not waited for twice.
bool NoAnswer(ServerSettings settings) {
    auto& keywords = settings.keywords;
    keywords.erase(std::remove_if(keywords.begin(), keywords.end(),
                                  [](const auto& pair) { return pair.first == "connect_timeout"; }),
                   keywords.end());
    keywords.emplace_back("connect_timeout", "2");
    Keywords asked = ConnectionKeywords(settings);
    return PQpingParams(asked.names.data(), asked.values.data(), 0) == PQPING_NO_RESPONSE;
}

// Where libpq looked for the server: the host and port it tried.
std::string PlaceOf(pg_conn* conn) {
    const char* host = PQhost(conn);
    const char* port = PQport(conn);
    return std::string("host=") + (host ? host : "") + " port=" + (port ? port : "");
}

// A new connection with these settings, or why there is none.
Result<pg_conn*> ConnectWith(const ServerSettings& settings) {
    Status password_file = CheckPasswordFile(settings);
    if (!password_file) return Error{password_file.error()};
    Keywords keywords = ConnectionKeywords(settings);
    pg_conn* conn = PQconnectdbParams(keywords.names.data(), keywords.values.data(), 0);
    if (!conn) return Error{"Could not reach the database server: out of memory"};
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string why = SignInProblem(conn, settings);
        const bool signing_in = !why.empty();
        if (!signing_in) why = OneLine(PQerrorMessage(conn));
        const std::string place = PlaceOf(conn);
        PQfinish(conn);
        // A server that takes no connection at all is away, which is not a refusal.
        if (!signing_in && NoAnswer(settings)) {
            return Error{"The database server does not answer (" + place + "): " + why,
                         db::kNoAnswer};
        }
        return Error{"Could not reach the database server (" + settings.Describe() + "): " + why};
    }
    // The server's notices and warnings are for its administrator's log, not a user's terminal,
    // where libpq would print them; what matters to the program comes back as an error.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}
}  // namespace

Result<std::unique_ptr<PgDatabase>> PgDatabase::Open(const ServerSettings& settings) {
    Result<pg_conn*> conn = ConnectWith(settings);
    if (!conn) return conn.failure();
    std::unique_ptr<PgDatabase> db(new PgDatabase(conn.value(), settings));
    // Real numbers come back exactly as they were stored, whatever the server's own setting.
    Status session = db->Exec("SET extra_float_digits = 1");
    if (!session) return Error{session.error()};
    return db;
}

PgDatabase::PgDatabase(pg_conn* conn, ServerSettings settings)
    : conn_(conn), settings_(std::move(settings)) {
    const std::string limit = settings_.Get("tcp_user_timeout");
    long milliseconds = 0;
    auto [end, error] = std::from_chars(limit.data(), limit.data() + limit.size(), milliseconds);
    if (error == std::errc() && end == limit.data() + limit.size() && milliseconds > 0) {
        answer_within_ = std::chrono::milliseconds(milliseconds);
    }
}

bool PgDatabase::ServerStillAnswers() const {
    Keywords keywords = ConnectionKeywords(settings_);
    return PQpingParams(keywords.names.data(), keywords.values.data(), 0) != PQPING_NO_RESPONSE;
}

void PgDatabase::AwaitAnswer() {
    if (silent_ || !conn_ || PQsocket(conn_) < 0) return;
    auto give_up_at = std::chrono::steady_clock::now() + answer_within_;
    for (;;) {
        // A whole message already read is taken without touching the link: consuming input
        // moves what is buffered, and doing it for every row of a long read costs more each time.
        if (!PQisBusy(conn_)) return;
        // Read then what has come: over TLS part of it may be decrypted and waiting already,
        // which a wait on the socket would not see.
        if (PQconsumeInput(conn_) == 0) return;  // the link's end: libpq reports it
        if (!PQisBusy(conn_)) return;
        auto now = std::chrono::steady_clock::now();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up_at - now).count();
        if (left <= 0) {
            // Silent so long. A server that still takes a new connection is at work on this
            // one (a lock waited for, a long statement) and is waited for again; one that does
            // not is gone, and the link is cut so that libpq reads its end instead of waiting on.
            if (ServerStillAnswers()) {
                give_up_at = std::chrono::steady_clock::now() + answer_within_;
                continue;
            }
            silent_ = true;
            broken_ = true;
            ::shutdown(PQsocket(conn_), SHUT_RDWR);
            return;
        }
        pollfd socket{PQsocket(conn_), POLLIN, 0};
        int ready = ::poll(&socket, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR) return;  // libpq finds the trouble itself
    }
}

ResultPtr PgDatabase::NextResult() {
    AwaitAnswer();
    return Wrap(PQgetResult(conn_));
}

ResultPtr PgDatabase::LastResult() {
    ResultPtr last = Wrap(nullptr);
    while (ResultPtr next = NextResult()) {
        const ExecStatusType status = PQresultStatus(next.get());
        last = std::move(next);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) break;
    }
    return last;
}

ResultPtr PgDatabase::ExecWithin(const char* sql) {
    if (PQsendQuery(conn_, sql) != 1) return Wrap(nullptr);
    return LastResult();
}

std::string PgDatabase::Why(const PGresult* result) const {
    if (silent_) {
        return "the database server (" + settings_.Describe() + ") does not answer: nothing came " +
               "back in " + std::to_string((answer_within_.count() + 999) / 1000) +
               " s, and it takes no new connection";
    }
    return Failure(conn_, result);
}

PgDatabase::~PgDatabase() {
    if (stream_) stream_->Detach();
    PQfinish(conn_);
}

std::string PgDatabase::LastErrorText() const {
    return OneLine(PQerrorMessage(conn_));
}

Result<db::Statement> PgDatabase::Prepare(std::string_view sql) {
    return MakeStatement(sql, false);
}

Result<db::Statement> PgDatabase::PrepareStreamed(std::string_view sql) {
    return MakeStatement(sql, true);
}

Result<db::Statement> PgDatabase::MakeStatement(std::string_view sql, bool streamed) {
    int parameters = 0;
    Result<std::string> text = DollarPlaceholders(sql, parameters);
    if (!text) return Error{"Database query failed: " + text.error()};
    return db::Statement(
        std::make_unique<PgStatement>(*this, std::move(text.value()), parameters, streamed));
}

Status PgDatabase::Settle() {
    if (stream_) stream_->Buffer();
    if (reviving_) return {};
    if (!lost_.empty()) return Error{lost_};
    auto now = std::chrono::steady_clock::now();
    const bool quiet = now - last_used_ >= idle_check_;
    last_used_ = now;
    if (!LinkLost()) {
        Note();
        if (!quiet || in_transaction_) return {};
        // A cheap question after a quiet spell: an empty query, one round trip.
        ResultPtr ping = ExecWithin("");
        if (ping && PQresultStatus(ping.get()) == PGRES_EMPTY_QUERY) return {};
        broken_ = true;
    }
    // Inside a transaction a lost link is the caller's to report: what it did is unknown.
    if (in_transaction_) return {};
    return Reconnect();
}

void PgDatabase::Note() {
    if (PQstatus(conn_) != CONNECTION_OK) return;
    PGTransactionStatusType status = PQtransactionStatus(conn_);
    in_transaction_ = status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PgDatabase::CountsCodePoints() const {
    const char* encoding = conn_ ? PQparameterStatus(conn_, "server_encoding") : nullptr;
    return encoding && std::strcmp(encoding, "SQL_ASCII") != 0;
}

bool PgDatabase::LinkLost() const {
    return broken_ || PQstatus(conn_) != CONNECTION_OK;
}

void PgDatabase::NoteFailure(const PGresult* result) {
    // A failure the server did not explain, or one that says the session is ending, is the
    // link's: libpq may still call the connection good.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state || std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P", 3) == 0) {
        broken_ = true;
    }
}

bool PgDatabase::ProbeLost() {
    if (LinkLost()) return true;
    if (stream_) stream_->Buffer();
    // libpq may not have seen the end yet: one empty query tells.
    ResultPtr ping = ExecWithin("");
    if (ping && PQresultStatus(ping.get()) == PGRES_EMPTY_QUERY) return false;
    broken_ = true;
    return true;
}

Status PgDatabase::Reconnect() {
    if (reviving_) return Error{"Could not reach the database server again"};
    reviving_ = true;
    if (stream_) {
        stream_->Detach();
        stream_ = nullptr;
    }
    Status back;
    Result<pg_conn*> fresh = ConnectWith(settings_);
    if (!fresh) {
        back = Error{"Could not reach the database server again: " + fresh.error()};
    } else {
        PQfinish(conn_);
        conn_ = fresh.value();
        broken_ = false;
        silent_ = false;
        prepared_.clear();
        pending_.clear();
        in_transaction_ = false;
        back = Exec("SET extra_float_digits = 1");
        // What the session held goes back before anything else is asked; without it the
        // connection is no use.
        for (const auto& step : after_reconnect_) {
            if (back) back = step(*this);
        }
        if (!back) lost_ = back.error();
    }
    last_used_ = std::chrono::steady_clock::now();
    reviving_ = false;
    return back;
}

namespace {
std::vector<Oid> TypesOf(const std::string& types) {
    std::vector<Oid> oids;
    for (std::size_t start = 0; start < types.size();) {
        std::size_t comma = types.find(',', start);
        oids.push_back(static_cast<Oid>(std::stoul(types.substr(start, comma - start))));
        start = comma + 1;
    }
    return oids;
}
}  // namespace

Result<std::string> PgDatabase::PreparedName(const std::string& sql, const std::string& types,
                                             bool* fresh) {
    std::string key = types + '\n' + sql;
    if (fresh) *fresh = false;
    auto found = prepared_.find(key);
    if (found != prepared_.end()) return found->second;
    if (fresh) {
        // Prepared in the caller's pipeline, and known once the server has said so.
        auto pending = pending_.find(key);
        if (pending != pending_.end()) return pending->second;
        std::string name = "ovrin_" + std::to_string(++names_);
        pending_.emplace(std::move(key), name);
        *fresh = true;
        return name;
    }
    std::string name = "ovrin_" + std::to_string(++names_);
    std::vector<Oid> oids = TypesOf(types);
    ResultPtr result = PQsendPrepare(conn_, name.c_str(), sql.c_str(),
                                     static_cast<int>(oids.size()), oids.data()) == 1
                           ? LastResult()
                           : Wrap(nullptr);
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        return Error{"Database query failed: " + Why(result.get())};
    }
    prepared_.emplace(std::move(key), name);
    return name;
}

Status PgDatabase::Exec(std::string_view sql) {
    if (Status settled = Settle(); !settled) return settled;
    const bool outside = !in_transaction_;
    Status run = ExecOnce(sql);
    // A BEGIN that met a dropped link began nothing: it is sent again on a new connection.
    if (!run && outside && sql == "BEGIN" && !reviving_ && !silent_ && ProbeLost()) {
        Status back = Reconnect();
        if (!back) return Error{run.error() + "; " + back.error()};
        run = ExecOnce(sql);
    }
    return run;
}

Status PgDatabase::ExecOnce(std::string_view sql) {
    ResultPtr result = ExecWithin(std::string(sql).c_str());
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    Note();
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return {};
    NoteFailure(result.get());
    return Error{Why(result.get())};
}

Status PgDatabase::SendTogether(const std::vector<db::Statement*>& statements) {
    if (Status settled = Settle(); !settled) return settled;
    const bool outside = !in_transaction_;
    bool commits = false;
    for (db::Statement* statement : statements) {
        const std::string& sql = static_cast<PgStatement*>(statement->impl())->sql();
        commits = commits || sql == "COMMIT" || sql.rfind("RELEASE", 0) == 0;
    }
    bool answered = false;
    Status sent = SendOnce(statements, answered);
    // Statements that began a transaction and did not end it changed nothing when the link
    // dropped under them: they go again, once, on a new connection. A commit never does.
    if (sent && !answered && outside && !commits && !reviving_ && !silent_ && ProbeLost()) {
        Status back = Reconnect();
        if (!back) return back;
        sent = SendOnce(statements, answered);
    }
    return sent;
}

Status PgDatabase::SendOnce(const std::vector<db::Statement*>& statements, bool& answered) {
    answered = true;
    std::vector<PgStatement*> sent;
    std::vector<std::string> names;
    std::vector<bool> fresh;
    pending_.clear();
    for (db::Statement* statement : statements) {
        auto* pg = static_cast<PgStatement*>(statement->impl());
        bool first = false;
        Result<std::string> name = pg->PipelineName(first);
        if (!name) return Error{name.error()};
        sent.push_back(pg);
        names.push_back(std::move(name.value()));
        fresh.push_back(first);
    }
    if (!PQenterPipelineMode(conn_)) {
        return Error{"Database step failed: " + OneLine(PQerrorMessage(conn_))};
    }
    bool queued = true;
    for (std::size_t i = 0; i < sent.size() && queued; ++i) {
        if (fresh[i]) {
            std::vector<Oid> oids = TypesOf(sent[i]->Signature());
            queued = PQsendPrepare(conn_, names[i].c_str(), sent[i]->sql().c_str(),
                                   static_cast<int>(oids.size()), oids.data()) == 1;
            if (!queued) break;
        }
        std::vector<const char*> values = sent[i]->PipelineValues();
        queued = PQsendQueryPrepared(conn_, names[i].c_str(), static_cast<int>(values.size()),
                                     values.data(), nullptr, nullptr, 0) == 1;
    }
    queued = queued && PQpipelineSync(conn_) == 1;
    std::string lost = queued ? "" : "Database step failed: " + OneLine(PQerrorMessage(conn_));
    // Each statement's result (after its preparation's), then the end of its answer; the sync
    // point closes the lot.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        PgStatement* statement = sent[i];
        if (fresh[i] && queued) {
            ResultPtr prepared = NextResult();
            if (prepared) {
                while (NextResult()) {
                }
            }
            if (prepared && PQresultStatus(prepared.get()) == PGRES_COMMAND_OK) {
                prepared_.emplace(statement->Signature() + '\n' + statement->sql(), names[i]);
            } else if (!prepared || PQresultStatus(prepared.get()) == PGRES_FATAL_ERROR) {
                // A link that dropped before the first use of a statement fails its preparation.
                NoteFailure(prepared.get());
                if (broken_) answered = false;
            }
        }
        ResultPtr result = queued ? NextResult() : Wrap(nullptr);
        if (result) {
            while (NextResult()) {
            }
        }
        std::string failure;
        if (!result) {
            failure = lost.empty() ? "Database step failed: " + Why(nullptr) : lost;
        } else if (PQresultStatus(result.get()) == PGRES_PIPELINE_ABORTED) {
            failure = "Database step failed: an earlier statement failed";
        } else if (PQresultStatus(result.get()) == PGRES_FATAL_ERROR) {
            NoteFailure(result.get());
            answered = !broken_;
        }
        if (!result) answered = false;
        statement->TakePipelineResult(std::move(result), failure);
    }
    if (queued) {
        while (ResultPtr rest = NextResult()) {
            if (PQresultStatus(rest.get()) == PGRES_PIPELINE_SYNC) break;
        }
    }
    // Results that never came keep libpq in pipeline mode: the link is taken for lost.
    if (!PQexitPipelineMode(conn_)) broken_ = true;
    pending_.clear();
    Note();
    return {};
}

Result<std::int64_t> PgDatabase::LastInsertId() {
    return db::QueryInt(*this, "SELECT lastval()");
}

bool PgDatabase::Reachable() const {
    // Asked after a failure, so the link is worth one empty query to be sure of.
    return conn_ && !const_cast<PgDatabase*>(this)->ProbeLost();
}

Status PgDatabase::Begin() {
    return Exec("BEGIN");
}

Status PgDatabase::Commit() {
    if (Status settled = Settle(); !settled) return settled;
    ResultPtr result = ExecWithin("COMMIT");
    Note();
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) NoteFailure(result.get());
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        return Error{"The write could not be committed: " + Why(result.get())};
    }
    // A transaction that met an error answers COMMIT with ROLLBACK.
    if (std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0) {
        return Error{"The write was rolled back by the server"};
    }
    return {};
}

void PgDatabase::Rollback() {
    // A transaction whose link dropped is over, whatever became of it; the next use connects
    // again.
    if (ProbeLost()) {
        in_transaction_ = false;
        return;
    }
    // A rollback that fails leaves nothing behind: the server ends the transaction with the
    // session, and the next use finds the link gone.
    (void)Exec("ROLLBACK");
}

}  // namespace ovrin::pg
