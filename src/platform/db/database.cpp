#include "database.h"

#include <utility>

namespace ovrin::db {

Status Statement::Run() {
    Result<bool> stepped = impl_->Step();
    impl_->Reset(true);
    if (!stepped) return Error{stepped.error()};
    return {};
}

Result<Transaction> Transaction::Begin(Database& db) {
    Status begun = db.Begin();
    if (!begun) return Error{begun.error()};
    return Transaction(&db);
}

Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Transaction::~Transaction() {
    if (db_) db_->Rollback();
}

Status Transaction::Commit() {
    Status done = db_->Commit();
    // A failed commit is rolled back when the object goes, after the caller has read why.
    if (done) db_ = nullptr;
    return done;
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
