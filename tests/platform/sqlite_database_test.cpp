#include "platform/db/sqlite_database.h"

#include <gtest/gtest.h>

#include "test_support/temp_home.h"

namespace ovrin::db {
namespace {

class SqliteDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writer_ = Open();
        ASSERT_TRUE(writer_->Exec("CREATE TABLE t(n INTEGER)").ok());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(writer_->Exec("INSERT INTO t VALUES (1)").ok());
    }

    std::unique_ptr<SqliteDatabase> Open() {
        auto db = sqlite::Connection::Open((home_ / "t.db").string(),
                                           sqlite::Connection::Mode::ReadWriteCreate);
        EXPECT_TRUE(db.ok()) << db.error();
        EXPECT_TRUE(db->UseDurableWal(1000).ok());
        return std::make_unique<SqliteDatabase>(std::move(db.value()));
    }

    testing::TempHome home_;
    std::unique_ptr<SqliteDatabase> writer_;
};

// A statement used again comes back as if freshly prepared: no values bound, and a run left
// half-way never holds a read open that would stop the log from being written back.
TEST_F(SqliteDatabaseTest, AStatementUsedAgainStartsClean) {
    auto reader = Open();
    for (int use = 0; use < 2; ++use) {
        Result<Statement> query = reader->Prepare("SELECT ?1, n FROM t");
        ASSERT_TRUE(query.ok()) << query.error();
        Result<bool> row = query->Step();
        ASSERT_TRUE(row.ok() && row.value());
        EXPECT_TRUE(query->ColumnIsNull(0)) << "use " << use << " saw a value bound before";
        query->Bind(1, std::int64_t{42});
        // Dropped after one row of three.
    }
    ASSERT_TRUE(writer_->Exec("INSERT INTO t VALUES (2)").ok());
    Result<Statement> checkpoint = writer_->Prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_TRUE(checkpoint.ok() && checkpoint->Step().value());
    EXPECT_EQ(checkpoint->ColumnInt(0), 0) << "a kept statement still holds its read open";
}

}  // namespace
}  // namespace ovrin::db
