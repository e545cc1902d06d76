#include "platform/sdo/stock_record.h"

#include <gtest/gtest.h>

#include "company_fixture.h"

namespace ovrin::sdo {
namespace {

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
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped()) return;
        CompanyDefinition definition;
        definition.name = "Records Ltd";
        ProductRow flagged = Product("C300", "  Spaced  ");
        flagged.custom_2 = " Y";
        flagged.web_publish = 1;
        MakeCompany(definition,
                    {Product("B200", "Bolt; \"quoted\" 'single' \xE2\x82\xAC", 1.5, 0.75),
                     Product("A100", "", 10, 6), flagged});
        ASSERT_TRUE(workspace().Connect(folder_.string(), "MANAGER", ""));
        record_ = workspace().CreateObjectAs<StockRecord>("StockRecord");
        ASSERT_NE(record_, nullptr);
    }
    Workspace& workspace() { return engine_.Workspaces().Add("MainSpace"); }
    std::string Text(const char* field) { return record_->Get(field).value().ToText(); }
    double Number(const char* field) { return *record_->Get(field).value().ToNumber(); }

    std::unique_ptr<StockRecord> record_;
};

TEST_P(StockRecordTest, EnumeratesInInsertionOrderWithFieldsUnchanged) {
    EXPECT_EQ(record_->Count(), 3);
    std::vector<std::string> codes;
    for (bool more = record_->MoveFirst(); more; more = record_->MoveNext()) {
        codes.push_back(Text("STOCK_CODE"));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"B200", "A100", "C300"}));

    // A field first read halfway through is read right on that record and on every later one.
    std::vector<std::string> seen;
    for (bool more = record_->MoveFirst(); more; more = record_->MoveNext()) {
        std::string code = Text("STOCK_CODE");
        if (code != "B200") code += "/" + Text("CUSTOM_2") + "/" + Text("WEB_PUBLISH");
        seen.push_back(code);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"B200", "A100//0", "C300/ Y/1"}));
    EXPECT_FALSE(record_->MoveNext());

    ASSERT_TRUE(record_->MoveFirst());
    EXPECT_EQ(Text("description"), "Bolt; \"quoted\" 'single' \xE2\x82\xAC");
    EXPECT_DOUBLE_EQ(Number("SALES_PRICE"), 1.5);
    ASSERT_TRUE(record_->MoveNext());
    EXPECT_EQ(Text("DESCRIPTION"), "");
    ASSERT_TRUE(record_->MoveNext());
    EXPECT_EQ(Text("DESCRIPTION"), "  Spaced  ");
    EXPECT_EQ(Text("CUSTOM_2"), " Y");
    EXPECT_EQ(Text("WEB_PUBLISH"), "1");
}

TEST_P(StockRecordTest, FindMakesTheProductCurrent) {
    ASSERT_TRUE(record_->Set("STOCK_CODE", "a100").ok());
    ASSERT_TRUE(record_->Find(false));
    EXPECT_EQ(Text("STOCK_CODE"), "A100");
    EXPECT_DOUBLE_EQ(Number("LAST_PURCHASE_PRICE"), 6);
    ASSERT_TRUE(record_->MoveNext());
    EXPECT_EQ(Text("STOCK_CODE"), "C300");

    ASSERT_TRUE(record_->Set("STOCK_CODE", "A10").ok());
    EXPECT_FALSE(record_->Find(false));
    EXPECT_EQ(workspace().LastError().Code, kRecordNotFound);
    ASSERT_TRUE(record_->Set("STOCK_CODE", "A10").ok());
    EXPECT_TRUE(record_->Find(true));
    EXPECT_EQ(Text("STOCK_CODE"), "A100");

    ASSERT_TRUE(record_->Set("STOCK_CODE", "x' OR '1'='1").ok());
    EXPECT_FALSE(record_->Find(false));
}

TEST_P(StockRecordTest, EditAndAddNewAreStored) {
    ASSERT_TRUE(record_->Set("STOCK_CODE", "B200").ok());
    ASSERT_TRUE(record_->Find(false));
    ASSERT_TRUE(record_->Edit());
    ASSERT_TRUE(record_->Set("LAST_PURCHASE_PRICE", 3.33).ok());
    ASSERT_TRUE(record_->Set("SALES_PRICE", "4.5").ok());
    ASSERT_TRUE(record_->Update());
    EXPECT_DOUBLE_EQ(Number("SALES_PRICE"), 4.5);

    ASSERT_TRUE(record_->AddNew());
    ASSERT_TRUE(record_->Set("STOCK_CODE", "D400").ok());
    ASSERT_TRUE(record_->Set("DESCRIPTION", "New; one").ok());
    ASSERT_TRUE(record_->Update());
    EXPECT_EQ(record_->Count(), 4);
    ASSERT_TRUE(record_->AddNew());
    ASSERT_TRUE(record_->Set("STOCK_CODE", "d400").ok());
    EXPECT_FALSE(record_->Update());
    EXPECT_EQ(workspace().LastError().Code, kWriteFailed);

    EXPECT_DOUBLE_EQ(QueryNumber("SELECT last_purchase_price FROM stock WHERE stock_code='B200'"),
                     3.33);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT sales_price FROM stock WHERE stock_code='B200'"), 4.5);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT max(id) FROM stock WHERE description='New; one'"), 4);
}

TEST_P(StockRecordTest, MisuseIsAnErrorTheCallerSees) {
    Result<Value> unknown = record_->Get("COLOUR");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(workspace().LastError().Code, kUnknownField);
    EXPECT_FALSE(record_->Set("COLOUR", "red").ok());
    EXPECT_FALSE(record_->Set("SALES_PRICE", "cheap").ok());
    EXPECT_EQ(workspace().LastError().Code, kBadFieldValue);
    EXPECT_FALSE(record_->Edit());  // no current record yet
    EXPECT_FALSE(record_->Update());
    EXPECT_FALSE(record_->Find(false));  // no code written
    EXPECT_EQ(workspace().LastError().Code, kMissingField);

    ASSERT_TRUE(record_->MoveFirst());
    workspace().Disconnect();
    EXPECT_FALSE(record_->MoveNext());
    EXPECT_EQ(record_->Count(), -1);
    EXPECT_EQ(workspace().LastError().Code, kNotConnected);
    EXPECT_TRUE(record_->Get("STOCK_CODE").value().IsEmpty());
}

OVRIN_ON_BOTH_BACKENDS(StockRecordTest);

}  // namespace
}  // namespace ovrin::sdo
