#include "pg_database.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <optional>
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

class PgStatement : public db::StatementImpl {
  public:
    PgStatement(PgDatabase& db, std::string sql, int parameters)
        : db_(db),
          sql_(std::move(sql)),
          values_(static_cast<std::size_t>(parameters)),
          types_(static_cast<std::size_t>(parameters), 0) {}

    void Bind(int index, std::string_view text) override { Set(index, std::string(text), kText); }
    void Bind(int index, double number) override {
        char text[32];
        auto [end, error] = std::to_chars(text, text + sizeof text, number);
        std::string value = error == std::errc() ? std::string(text, end) : "NaN";
        if (value == "inf") value = "Infinity";
        if (value == "-inf") value = "-Infinity";
        if (value == "nan" || value == "-nan") value = "NaN";
        Set(index, std::move(value), kFloat8);
    }
    void Bind(int index, std::int64_t number) override {
        Set(index, std::to_string(number), kInt8);
    }
    void BindNull(int index) override { Set(index, std::nullopt, 0); }

    Result<bool> Step() override {
        if (!result_) {
            Status run = Execute();
            if (!run) return Error{run.error()};
            row_ = -1;
        }
        if (row_ < rows_) ++row_;
        return row_ < rows_;
    }

    void Reset(bool keep_bindings) override {
        result_.reset();
        rows_ = 0;
        row_ = -1;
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

  private:
    bool OnRow() const { return result_ && row_ >= 0 && row_ < rows_; }

    void Set(int index, std::optional<std::string> value, Oid type) {
        if (result_) Reset(true);
        if (index < 1 || static_cast<std::size_t>(index) > values_.size()) return;
        values_[static_cast<std::size_t>(index - 1)] = std::move(value);
        types_[static_cast<std::size_t>(index - 1)] = type;
    }

    Status Execute() {
        std::string signature;
        for (Oid type : types_)
            signature += std::to_string(type) + ",";
        Result<std::string> name = db_.PreparedName(sql_, signature);
        if (!name) return Error{name.error()};
        std::vector<const char*> values;
        values.reserve(values_.size());
        for (const auto& value : values_)
            values.push_back(value ? value->c_str() : nullptr);
        result_ = Wrap(PQexecPrepared(db_.handle(), name->c_str(), static_cast<int>(values.size()),
                                      values.data(), nullptr, nullptr, 0));
        ExecStatusType status = result_ ? PQresultStatus(result_.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK) {
            rows_ = PQntuples(result_.get());
            return {};
        }
        if (status == PGRES_COMMAND_OK) {
            rows_ = 0;
            return {};
        }
        std::string why = Failure(db_.handle(), result_.get());
        result_.reset();
        return Error{"Database step failed: " + why};
    }

    PgDatabase& db_;
    std::string sql_;
    std::vector<std::optional<std::string>> values_;
    std::vector<Oid> types_;
    ResultPtr result_{nullptr, PQclear};
    int rows_ = 0;
    int row_ = -1;
};
}  // namespace

Result<std::unique_ptr<PgDatabase>> PgDatabase::Open(const ServerSettings& settings) {
    Status password_file = CheckPasswordFile(settings);
    if (!password_file) return Error{password_file.error()};
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : settings.keywords) {
        if (keyword == "client_encoding") continue;
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    // Texts travel as UTF-8 whatever the server's own encoding.
    keywords.push_back("client_encoding");
    values.push_back("UTF8");
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn* conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!conn) return Error{"Could not reach the database server: out of memory"};
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string why = OneLine(PQerrorMessage(conn));
        PQfinish(conn);
        return Error{"Could not reach the database server (" + settings.Describe() + "): " + why};
    }
    std::unique_ptr<PgDatabase> db(new PgDatabase(conn));
    // Real numbers come back exactly as they were stored, whatever the server's own setting.
    Status session = db->Exec("SET extra_float_digits = 1");
    if (!session) return Error{session.error()};
    return db;
}

PgDatabase::~PgDatabase() {
    PQfinish(conn_);
}

std::string PgDatabase::LastErrorText() const {
    return OneLine(PQerrorMessage(conn_));
}

Result<db::Statement> PgDatabase::Prepare(std::string_view sql) {
    int parameters = 0;
    Result<std::string> text = DollarPlaceholders(sql, parameters);
    if (!text) return Error{"Database query failed: " + text.error()};
    return db::Statement(std::make_unique<PgStatement>(*this, std::move(text.value()), parameters));
}

Result<std::string> PgDatabase::PreparedName(const std::string& sql, const std::string& types) {
    std::string key = types + '\n' + sql;
    auto found = prepared_.find(key);
    if (found != prepared_.end()) return found->second;
    std::string name = "ovrin_" + std::to_string(prepared_.size() + 1);
    std::vector<Oid> oids;
    for (std::size_t start = 0; start < types.size();) {
        std::size_t comma = types.find(',', start);
        oids.push_back(static_cast<Oid>(std::stoul(types.substr(start, comma - start))));
        start = comma + 1;
    }
    ResultPtr result = Wrap(
        PQprepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(oids.size()), oids.data()));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        return Error{"Database query failed: " + Failure(conn_, result.get())};
    }
    prepared_.emplace(std::move(key), name);
    return name;
}

Status PgDatabase::Exec(std::string_view sql) {
    ResultPtr result = Wrap(PQexec(conn_, std::string(sql).c_str()));
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return {};
    return Error{Failure(conn_, result.get())};
}

Result<std::int64_t> PgDatabase::LastInsertId() {
    return db::QueryInt(*this, "SELECT lastval()");
}

bool PgDatabase::Reachable() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

Status PgDatabase::Begin() {
    return Exec("BEGIN");
}

Status PgDatabase::Commit() {
    ResultPtr result = Wrap(PQexec(conn_, "COMMIT"));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        return Error{"The write could not be committed: " + Failure(conn_, result.get())};
    }
    // A transaction that met an error answers COMMIT with ROLLBACK.
    if (std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0) {
        return Error{"The write was rolled back by the server"};
    }
    return {};
}

void PgDatabase::Rollback() {
    (void)Exec("ROLLBACK");
}

}  // namespace ovrin::pg
