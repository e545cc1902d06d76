/*
 * Pieces every backend shares: the placeholder text of Dialect, Statement::Run, a bulk insert
 * built on a prepared INSERT for backends that bring none of their own, and QueryInt. The bulk
 * insert binds each value to the next parameter and runs the insert at EndRow. It counts the rows
 * stored, so FailedRow names the row whose run failed.
 */
#include "database.h"

#include <utility>

namespace ovrin::db {

std::string Dialect::Parameter(int number) {
    return "?" + std::to_string(number);
}

std::string Dialect::StartOf(std::string_view column, int parameter) {
    // Example: StartOf("code", 2) gives substr(code, 1, length(?2)).
    return "substr(" + std::string(column) + ", 1, length(" + Parameter(parameter) + "))";
}

Status Statement::Run() {
    Result<bool> stepped = impl_->Step();
    // The reset keeps the bindings and happens even after a failed step, so the statement can run
    // again at once with only some values rebound.
    impl_->Reset(true);
    if (!stepped) return Error{stepped.error()};
    return {};
}

namespace {
// Bulk rows through one prepared insert, run once a row.
class StatementBulkInsert : public BulkInsert {
  public:
    explicit StatementBulkInsert(Statement insert) : insert_(std::move(insert)) {}
    void Text(std::string_view text) override { insert_.Bind(++column_, text); }
    void Number(double number) override { insert_.Bind(++column_, number); }
    void Int(std::int64_t number) override { insert_.Bind(++column_, number); }
    void Null() override { insert_.BindNull(++column_); }
    Status EndRow() override {
        // Column numbers restart for the next row whether or not this row's run succeeds.
        column_ = 0;
        Status done = insert_.Run();
        if (done) ++rows_;
        return done;
    }
    Status Finish() override { return {}; }
    // rows_ counts the rows stored, and rows are numbered from 0, so this is the index of the row
    // a failed EndRow was about.
    std::optional<std::size_t> FailedRow() const override { return rows_; }

  private:
    Statement insert_;
    int column_ = 0;
    std::size_t rows_ = 0;
};
}  // namespace

Result<std::unique_ptr<BulkInsert>> Database::BeginBulkInsert(std::string_view table,
                                                              std::string_view columns) {
    std::string places;
    int count = 1;
    // Columns are counted by commas: "a, b, c" gives 3 and places "?1, ?2, ?3".
    for (char c : columns)
        count += c == ',';
    for (int i = 1; i <= count; ++i)
        places += (i > 1 ? ", ?" : "?") + std::to_string(i);
    Result<Statement> insert = Prepare("INSERT INTO " + std::string(table) + "(" +
                                       std::string(columns) + ") VALUES (" + places + ")");
    if (!insert) return Error{insert.error()};
    return std::unique_ptr<BulkInsert>(
        std::make_unique<StatementBulkInsert>(std::move(insert.value())));
}

Result<std::int64_t> QueryInt(Database& db, std::string_view sql) {
    Result<Statement> query = db.Prepare(sql);
    if (!query) return Error{query.error()};
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    if (!row.value()) return Error{"The query gave no row"};
    std::int64_t value = query->ColumnInt(0);
    query->Reset();
    return value;
}

}  // namespace ovrin::db
