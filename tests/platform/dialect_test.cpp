// Each backend's dialect, run on that backend: the texts it gives do what the engine asks of them.

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "company_fixture.h"
#include "platform/sdo/server_company.h"

namespace ovrin::sdo {
namespace {

using testing::CompanyTest;

// Runs on each backend in turn. SetUp makes a company whose only product has the code "Abc-1",
// opens it for writing and keeps it in db_ for the test body.
class DialectTest : public CompanyTest {
  protected:
    void SetUp() override {
        CompanyTest::SetUp();
        // When the base fixture skipped the test, no company is made and db_ stays empty. The body
        // is not run in that case.
        if (IsSkipped()) return;
        ProductRow product;
        product.stock_code = "Abc-1";
        CompanyDefinition definition;
        definition.name = "Dialects Ltd";
        MakeCompany(definition, {product});
        auto db = OpenCompany(folder_, Access::Write);
        ASSERT_TRUE(db.ok()) << db.error();
        db_ = std::move(db).value();
    }

    // The first column of the first row sql gives, with text bound to ?1 when there is one; -1
    // when it fails or gives none.
    std::int64_t Number(const std::string& sql, std::optional<std::string> text = std::nullopt) {
        // Parses sql, binds text to ?1 when given, and reads column 0 of the first row. A prepare
        // error, a step error and an empty result all record a failure and give -1. The tests
        // expect only counts or values of 0 and up, so -1 can never match an expected result by
        // accident.
        Result<db::Statement> query = db_->Prepare(sql);
        if (!query) {
            ADD_FAILURE() << sql << ": " << query.error();
            return -1;
        }
        if (text) query->Bind(1, *text);
        Result<bool> row = query->Step();
        if (!row || !row.value()) {
            ADD_FAILURE() << sql << (row ? ": no row" : ": " + row.error());
            return -1;
        }
        return query->ColumnInt(0);
    }

    const db::Dialect& dialect() const { return db_->dialect(); }

    std::unique_ptr<db::Database> db_;
};

TEST_P(DialectTest, NamesAndTheirStartsMatchIgnoringCase) {
    // SameName compares the whole code without regard to case. So "ABC-1" and "abc-1" both find
    // "Abc-1", but "abc-2" does not.
    const std::string same =
        "SELECT count(*) FROM stock WHERE " + dialect().SameName("stock_code", 1);
    EXPECT_EQ(Number(same, "ABC-1"), 1);
    EXPECT_EQ(Number(same, "abc-1"), 1);
    EXPECT_EQ(Number(same, "abc-2"), 0);
    // StartsWith also ignores case, so "aB" matches. "bc" is not at the start of the code and
    // "ABC-12" runs past its end, so both fail.
    const std::string starts =
        "SELECT count(*) FROM stock WHERE " + dialect().StartsWith("stock_code", 1);
    EXPECT_EQ(Number(starts, "aB"), 1);
    EXPECT_EQ(Number(starts, "ABC-1"), 1);
    EXPECT_EQ(Number(starts, "bc"), 0);
    EXPECT_EQ(Number(starts, "ABC-12"), 0);
}

TEST_P(DialectTest, AReferenceIsItsPrefixThenExactlyItsDigitsAndItsNumberCasts) {
    // The prefix "AI" must be followed by exactly six digits. Five or seven digits fail, as do a
    // leading extra letter and a letter among the digits. The lowercase "ai000123" fails too, so
    // the prefix here is matched with case.
    const std::string ours =
        "SELECT CASE WHEN " + dialect().PrefixThenDigits("?1", "AI", 6) + " THEN 1 ELSE 0 END";
    EXPECT_EQ(Number(ours, "AI000123"), 1);
    for (const char* other : {"AI12345", "AI1234567", "XAI000123", "AI00012A", "ai000123"})
        EXPECT_EQ(Number(ours, other), 0) << other;
    // substr from position 3 drops the two-letter prefix, and "000041" cast to the dialect's
    // BigInt type gives 41.
    EXPECT_EQ(Number("SELECT CAST(substr(?1, 3) AS " +
                         std::string(dialect().TypeOf(db::ColumnType::BigInt)) + ")",
                     "AI000041"),
              41);
}

TEST_P(DialectTest, ANameKeyKeepsNamesUniqueIgnoringCaseAndAnUpsertFindsTheirRow) {
    // NameCollation is appended straight after the column type. The same NameKey expression is
    // used both for the unique index and for the upsert's ON CONFLICT target, and the upsert
    // relies on that target matching the index.
    ASSERT_TRUE(db_->Exec("CREATE TEMP TABLE named(name text" +
                          std::string(dialect().NameCollation()) + " NOT NULL, n bigint NOT NULL)")
                    .ok());
    ASSERT_TRUE(
        db_->Exec("CREATE UNIQUE INDEX named_name ON named(" + dialect().NameKey("name") + ")")
            .ok());
    const std::string upsert = "INSERT INTO named(name, n) VALUES (?1, ?2) ON CONFLICT (" +
                               dialect().NameKey("name") + ") DO UPDATE SET n = excluded.n";
    // "aBC-1" conflicts with "Abc-1" under the case-blind key. So the second pass only updates n,
    // leaving one row whose name is still "Abc-1" and whose n is 2.
    for (auto [name, n] : {std::pair{"Abc-1", 1}, std::pair{"aBC-1", 2}}) {
        Result<db::Statement> insert = db_->Prepare(upsert);
        ASSERT_TRUE(insert.ok()) << insert.error();
        insert->Bind(1, name).Bind(2, n);
        ASSERT_TRUE(insert->Run().ok()) << name;
    }
    EXPECT_EQ(Number("SELECT n FROM named"), 2);
    // A plain insert has no conflict clause, so "ABC-1" breaks the unique index and fails.
    EXPECT_FALSE(db_->Exec("INSERT INTO named(name, n) VALUES ('ABC-1', 3)").ok());
    // SameNames matches the stored "Abc-1" to the stock code "Abc-1", giving exactly one joined
    // row.
    EXPECT_EQ(Number("SELECT count(*) FROM named x JOIN stock s ON " +
                     dialect().SameNames("x.name", "s.stock_code")),
              1);
}

TEST_P(DialectTest, RowsReadInAWriteAreLockedWithoutChangingWhatIsRead) {
    // LockRows is only meaningful inside a write transaction. The locking clause must still return
    // the row that a plain SameName query finds.
    Result<db::Transaction> write = db::Transaction::Begin(*db_);
    ASSERT_TRUE(write.ok()) << write.error();
    EXPECT_EQ(Number("SELECT 1 FROM stock WHERE " + dialect().SameName("stock_code", 1) +
                         dialect().LockRows("stock"),
                     "ABC-1"),
              1);
    EXPECT_TRUE(write->Commit().ok());
}

TEST_P(DialectTest, TheLayoutVersionIsTheOneThisBuildWrites) {
    // An SQLite company file and a server company carry separate schema versions, so the expected
    // value depends on the backend under test.
    Result<std::int64_t> version = db::QueryInt(*db_, dialect().LayoutVersionQuery());
    ASSERT_TRUE(version.ok()) << version.error();
    EXPECT_EQ(version.value(), OnServer() ? kServerSchemaVersion : kCompanySchemaVersion);
}

// Instantiates the suite once for each backend.
OVRIN_ON_BOTH_BACKENDS(DialectTest);

}  // namespace
}  // namespace ovrin::sdo
