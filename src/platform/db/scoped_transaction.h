#pragma once

#include <utility>

#include "platform/base/result.h"

namespace ovrin::db {

// Begin ... Commit on a database, rolled back when it goes out of scope uncommitted. Db is
// anything with Status Begin(), Status Commit() and void Rollback(): the company's Database, or
// a plain SQLite connection.
template <class Db>
class ScopedTransaction {
  public:
    static Result<ScopedTransaction> Begin(Db& db) {
        Status begun = db.Begin();
        if (!begun) return begun.failure();
        return ScopedTransaction(&db);
    }
    ScopedTransaction(ScopedTransaction&& other) noexcept
        : db_(std::exchange(other.db_, nullptr)) {}
    ScopedTransaction& operator=(ScopedTransaction&&) = delete;
    ScopedTransaction(const ScopedTransaction&) = delete;
    ~ScopedTransaction() {
        if (db_) db_->Rollback();
    }
    Status Commit() {
        Status done = db_->Commit();
        // A failed commit is rolled back when the object goes, after the caller has read why.
        if (done) db_ = nullptr;
        return done;
    }

  private:
    explicit ScopedTransaction(Db* db) : db_(db) {}
    Db* db_ = nullptr;
};

}  // namespace ovrin::db
