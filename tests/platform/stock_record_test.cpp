/*
 * Tests the StockRecord object against a company seeded with three products, run on both storage
 * backends through the shared company fixture. Each test starts signed in as MANAGER with a fresh
 * StockRecord made from the workspace. It then drives the record through moves, Find, Edit, AddNew
 * and Update, reading fields back through the Text and Number helpers. Calls return Result or
 * Status values, which Answer, Made and CodeOf unwrap, so a failing call shows up as an error
 * code. Data written through the record is checked separately with raw SQL through QueryNumber
 * against the stock table.
 */
#include "platform/sdo/stock_record.h"

#include <gtest/gtest.h>

#include "company_fixture.h"
#include "test_support/answer.h"
#include "test_support/engine_results.h"

namespace ovrin::sdo {
namespace {
using ovrin::testing::Answer;
using ovrin::testing::CodeOf;
using ovrin::testing::Made;

// Builds a product row with only the code, the description and the two prices set. Every other
// field keeps ProductRow's defaults, and both prices default to zero.
ProductRow Product(std::string code, std::string description, double sales = 0, double cost = 0) {
    ProductRow row;
    row.stock_code = std::move(code);
    row.description = std::move(description);
    row.sales_price = sales;
    row.last_purchase_price = cost;
    return row;
}

class StockRecordTest : public ovrin::testing::CompanyTest {
  protected:
    // Returns early when the base fixture marked the test skipped, so no company is made and
    // record_ stays null.
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped()) return;
        CompanyDefinition definition;
        definition.name = "Records Ltd";
        // C300 carries the unusual values: a description padded with spaces at both ends, a custom
        // field that starts with a space, and web_publish set. Later reads can then show that
        // nothing is trimmed or dropped.
        ProductRow flagged = Product("C300", "  Spaced  ");
        flagged.custom_2 = " Y";
        flagged.web_publish = 1;
        // Products go in as B200, A100, C300, which is not code order, so the enumeration test can
        // tell insertion order apart from sorting by code. B200's description mixes a semicolon,
        // both kinds of quote and non-ASCII bytes; A100's description is empty.
        MakeCompany(definition,
                    {Product("B200", "Bolt; \"quoted\" 'single' \xE2\x82\xAC", 1.5, 0.75),
                     Product("A100", "", 10, 6), flagged});
        ASSERT_TRUE(workspace().Connect(folder_.string(), "MANAGER", ""));
        // Made yields null when creation fails, and the ASSERT_NE below then stops the test.
        record_ = Made(workspace().CreateObjectAs<StockRecord>("StockRecord"));
        ASSERT_NE(record_, nullptr);
    }
    // The tests call this repeatedly and rely on Add handing back the already connected workspace
    // of that name.
    Workspace& workspace() { return engine_.Workspaces().Add("MainSpace"); }
    // Both helpers call value(), and Number dereferences ToNumber without checking, so they suit
    // only known fields that hold a value (and, for Number, a number).
    std::string Text(FieldName field) { return record_->Get(field).value().ToText(); }
    double Number(FieldName field) { return *record_->Get(field).value().ToNumber(); }

    std::unique_ptr<StockRecord> record_;
};

TEST_P(StockRecordTest, EnumeratesInInsertionOrderWithFieldsUnchanged) {
    // value_or(-1) turns a failed Count into a plain mismatch instead of a crash.
    EXPECT_EQ(record_->Count().value_or(-1), 3);
    std::vector<std::string> codes;
    // The loop runs while the move reports a record; Answer reduces the Result<bool> to its bool.
    for (bool more = Answer(record_->MoveFirst()); more; more = Answer(record_->MoveNext())) {
        codes.push_back(Text(sdo::field::kStockCode));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"B200", "A100", "C300"}));

    // A field first read halfway through is read right on that record and on every later one.
    std::vector<std::string> seen;
    for (bool more = Answer(record_->MoveFirst()); more; more = Answer(record_->MoveNext())) {
        std::string code = Text(sdo::field::kStockCode);
        if (code != "B200")
            code += "/" + Text(sdo::field::kCustom2) + "/" + Text(sdo::field::kWebPublish);
        seen.push_back(code);
    }
    // A100 has an empty custom field and web_publish 0, hence "A100//0"; C300 keeps the leading
    // space of " Y" and has 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"B200", "A100//0", "C300/ Y/1"}));
    // Past the last record, MoveNext keeps answering false rather than failing.
    EXPECT_FALSE(Answer(record_->MoveNext()));

    ASSERT_TRUE(Answer(record_->MoveFirst()));
    // A field named by plain text reaches the same field as the constant, and the description
    // comes back byte for byte.
    EXPECT_EQ(Text(FieldName("description")), "Bolt; \"quoted\" 'single' \xE2\x82\xAC");
    EXPECT_DOUBLE_EQ(Number(sdo::field::kSalesPrice), 1.5);
    ASSERT_TRUE(Answer(record_->MoveNext()));
    EXPECT_EQ(Text(sdo::field::kDescription), "");
    ASSERT_TRUE(Answer(record_->MoveNext()));
    // The spaces at both ends survive the round trip.
    EXPECT_EQ(Text(sdo::field::kDescription), "  Spaced  ");
    EXPECT_EQ(Text(sdo::field::kCustom2), " Y");
    EXPECT_EQ(Text(sdo::field::kWebPublish), "1");
}

TEST_P(StockRecordTest, FindMakesTheProductCurrent) {
    // Find looks up whatever stock code was Set before it. Lowercase "a100" finding A100 shows the
    // match ignores case.
    ASSERT_TRUE(record_->Set(sdo::field::kStockCode, "a100").ok());
    // A successful Find makes A100 current, so the next move goes to C300, the following product
    // in insertion order.
    ASSERT_TRUE(Answer(record_->Find(false)));
    EXPECT_EQ(Text(sdo::field::kStockCode), "A100");
    EXPECT_DOUBLE_EQ(Number(sdo::field::kLastPurchasePrice), 6);
    ASSERT_TRUE(Answer(record_->MoveNext()));
    EXPECT_EQ(Text(sdo::field::kStockCode), "C300");

    // "A10" is only a prefix of A100: the exact Find(false) fails, while Find(true) accepts the
    // prefix and lands on A100.
    ASSERT_TRUE(record_->Set(sdo::field::kStockCode, "A10").ok());
    EXPECT_FALSE(Answer(record_->Find(false)));
    ASSERT_TRUE(record_->Set(sdo::field::kStockCode, "A10").ok());
    EXPECT_TRUE(Answer(record_->Find(true)));
    EXPECT_EQ(Text(sdo::field::kStockCode), "A100");

    // A code made of quotes and an OR clause is matched as literal text and finds nothing.
    ASSERT_TRUE(record_->Set(sdo::field::kStockCode, "x' OR '1'='1").ok());
    EXPECT_FALSE(Answer(record_->Find(false)));
}

TEST_P(StockRecordTest, EditAndAddNewAreStored) {
    // Edit needs a current record, so Find comes first.
    ASSERT_TRUE(record_->Set(sdo::field::kStockCode, "B200").ok());
    ASSERT_TRUE(Answer(record_->Find(false)));
    ASSERT_TRUE(record_->Edit().ok());
    // Prices can be Set as a number or as numeric text; "4.5" is converted on Set.
    ASSERT_TRUE(record_->Set(sdo::field::kLastPurchasePrice, 3.33).ok());
    ASSERT_TRUE(record_->Set(sdo::field::kSalesPrice, "4.5").ok());
    ASSERT_TRUE(record_->Update().ok());
    // After Update, the record still shows the stored value.
    EXPECT_DOUBLE_EQ(Number(sdo::field::kSalesPrice), 4.5);

    // AddNew followed by Update inserts D400 as a fourth product, which raises Count from 3 to 4.
    ASSERT_TRUE(record_->AddNew().ok());
    ASSERT_TRUE(record_->Set(sdo::field::kStockCode, "D400").ok());
    ASSERT_TRUE(record_->Set(sdo::field::kDescription, "New; one").ok());
    ASSERT_TRUE(record_->Update().ok());
    EXPECT_EQ(record_->Count().value_or(-1), 4);
    ASSERT_TRUE(record_->AddNew().ok());
    // "d400" differs from D400 only in case, and Update refuses it with kWriteFailed, so stock
    // codes are unique regardless of case.
    ASSERT_TRUE(record_->Set(sdo::field::kStockCode, "d400").ok());
    EXPECT_EQ(record_->Update().error_code(), kWriteFailed);  // the code is taken

    // Reading the stock table directly shows the values reached storage and are not just held in
    // the record.
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT last_purchase_price FROM stock WHERE stock_code='B200'"),
                     3.33);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT sales_price FROM stock WHERE stock_code='B200'"), 4.5);
    // The new row gets id 4, after the three seeded rows.
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT max(id) FROM stock WHERE description='New; one'"), 4);
}

TEST_P(StockRecordTest, MisuseIsAnErrorTheCallerSees) {
    // An unknown name, an unparsable value and a call out of order each fail with their own code
    // instead of being ignored.
    Result<Value> unknown = record_->Get(FieldName("COLOUR"));
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error_code(), kUnknownField);
    EXPECT_EQ(CodeOf(record_->Set(FieldName("COLOUR"), "red")), kUnknownField);
    EXPECT_EQ(CodeOf(record_->Set(sdo::field::kSalesPrice, "cheap")), kBadFieldValue);
    // A freshly created record has no current record until a move or a Find.
    EXPECT_EQ(record_->Edit().error_code(), kNoCurrentRecord);  // no current record yet
    EXPECT_EQ(record_->Update().error_code(), kNoCurrentRecord);
    // Find with no stock code Set fails with kMissingField rather than answering false.
    Result<bool> uncoded = record_->Find(false);  // no code written
    ASSERT_FALSE(uncoded.ok());
    EXPECT_EQ(uncoded.error_code(), kMissingField);

    ASSERT_TRUE(Answer(record_->MoveFirst()));
    // After Disconnect, moves and Count report kNotConnected, while Get of a known field still
    // succeeds but yields an empty value.
    workspace().Disconnect();
    Result<bool> after = record_->MoveNext();
    ASSERT_FALSE(after.ok());
    EXPECT_EQ(after.error_code(), kNotConnected);
    EXPECT_EQ(record_->Count().error_code(), kNotConnected);
    EXPECT_TRUE(record_->Get(sdo::field::kStockCode).value().IsEmpty());
}

OVRIN_ON_BOTH_BACKENDS(StockRecordTest);

}  // namespace
}  // namespace ovrin::sdo
