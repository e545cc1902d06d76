#include "posting/adjustment_in.h"

#include <gtest/gtest.h>

#include "platform/base/sqlite_db.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/stock_post.h"
#include "posting/price_lookup.h"
#include "support/settings_io.h"
#include "test_support/child_process.h"
#include "test_support/company_query.h"
#include "test_support/library_fixture.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

class PostingTest : public ovrin::testing::LibraryTest {
  protected:
    PostingTest() {
        sdo::CompanyDefinition definition;
        definition.name = "Posting Ltd";
        definition.qty_decimals = 2;
        definition.unit_decimals = 2;
        EXPECT_TRUE(sdo::CreateCompany(folder_, definition).ok());
        sdo::ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.description = std::string(58, 'w') + "  tail beyond sixty characters";
        widget.qty_in_stock = 10;
        widget.sales_price = 9;
        widget.last_purchase_price = 4;
        EXPECT_TRUE(sdo::AddProducts(folder_, {widget}).ok());
        library_.values.Session.SageDataPath = folder_.string();
        library_.values.Session.SageUserName = "MANAGER";
    }

    AdjustmentPosting Post(const std::string& code, double quantity, double cost, double sale) {
        EXPECT_TRUE(library_.Connect());
        AdjustmentPosting posting = PostAdjustmentIn(library_, code, quantity, cost, sale);
        library_.Disconnect();
        return posting;
    }

    double Query(const std::string& sql) { return ovrin::testing::QueryNumber(folder_, sql); }
    std::string QueryText(const std::string& sql) {
        return ovrin::testing::QueryText(folder_, sql);
    }
    std::string StoredRef() {
        return library_.store
            .Get("Ovrin AI", CompanySettingsSection(folder_.string()), "LastAdjustmentRef", "")
            .value();
    }

    std::filesystem::path folder_ = home_ / "Accdata";
};

TEST_F(PostingTest, AdjustmentInReachesTheCompanyWithItsFields) {
    AdjustmentPosting posting = Post("widget", 2.5, 3.333, 5.005);
    ASSERT_TRUE(posting);
    EXPECT_EQ(posting.reference, "AI000001");
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 1);
    EXPECT_DOUBLE_EQ(Query("SELECT type FROM stock_tran"), 1);
    EXPECT_EQ(QueryText("SELECT reference FROM stock_tran"), "AI000001");
    EXPECT_EQ(QueryText("SELECT stock_code FROM stock_tran"), "WIDGET");  // as the company holds it
    EXPECT_EQ(QueryText("SELECT details FROM stock_tran"), std::string(58, 'w'));
    EXPECT_DOUBLE_EQ(Query("SELECT quantity FROM stock_tran"), 2.5);
    EXPECT_DOUBLE_EQ(Query("SELECT cost_price FROM stock_tran"), 3.33);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 12.5);
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 3.33);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 5.01);
    EXPECT_EQ(StoredRef(), "1");
    EXPECT_EQ(library_.values.Settings[SettingItem::LastAdjustmentRef], "1");

    ProductPrices prices;
    int status_shown = 0;
    EXPECT_TRUE(LookUpProductPrices(library_, {" widget ", "x"}, prices, [&] { ++status_shown; }));
    EXPECT_EQ(prices.DefaultSalePrice, "5.01");
    EXPECT_EQ(prices.DefaultUnitCost, "3.33");
    EXPECT_EQ(prices.StockCode, "WIDGET");
    EXPECT_EQ(status_shown, 2);
    EXPECT_FALSE(LookUpProductPrices(library_, {"NOSUCH", ""}, prices, {}));
    EXPECT_EQ(prices.DefaultSalePrice + prices.DefaultUnitCost + prices.StockCode, "");
}

TEST_F(PostingTest, RefusalsPostNothing) {
    library_.values.QtyDecimals = 0;
    struct Case {
        const char* why;
        std::string code;
        double quantity;
        double cost;
    };
    for (const Case& c :
         {Case{"empty code", "  ", 1, 1}, Case{"quantity rounds to 0", "WIDGET", 0.4, 1},
          Case{"negative cost", "WIDGET", 1, -0.01}, Case{"unknown product", "NOSUCH", 1, 1}}) {
        ASSERT_TRUE(library_.Connect());
        library_.values.QtyDecimals = 0;  // the connection reads 2 from the company
        EXPECT_FALSE(PostAdjustmentIn(library_, c.code, c.quantity, c.cost, 1).posted) << c.why;
        library_.Disconnect();
    }
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 0);
    EXPECT_EQ(StoredRef(), "");  // no number was used up
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 9);
}

TEST_F(PostingTest, RejectedTransactionStillUsesTheNumberAndSetsThePrices) {
    ASSERT_TRUE(
        library_.store
            .Save("Ovrin AI", CompanySettingsSection(folder_.string()), "LastAdjustmentRef", "41")
            .ok());
    {
        auto db =
            sql::Database::Open(sdo::SetupFileOf(folder_).string(), sql::Database::Mode::ReadWrite);
        // A trigger stands in for the company refusing the transaction.
        ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON stock_tran "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .ok());
    }
    EXPECT_FALSE(Post("WIDGET", 1, 2, 3));
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 0);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 10);
    EXPECT_EQ(StoredRef(), "42");
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 2);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 3);
}

TEST_F(PostingTest, ReferenceWrapsAfter999999) {
    struct Case {
        const char* stored;
        std::int64_t highest;
        int next;
    };
    const Case cases[] = {
        {"", 0, 1},       {"41", 0, 42},    {"41", 57, 58},    {"60", 57, 61},
        {"999999", 0, 1}, {"5", 999999, 1}, {"1000005", 0, 1}, {"junk", 3, 4},
        {"-7", 0, 1},     {"1e9", 0, 1},    {" 12 ", 0, 13},   {"99999999999999999999", 2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextAdjustmentNumber(c.stored, c.highest), c.next)
            << c.stored << " " << c.highest;
    EXPECT_EQ(AdjustmentReference(7), "AI000007");
    ASSERT_TRUE(library_.store
                    .Save("Ovrin AI", CompanySettingsSection(folder_.string()), "LastAdjustmentRef",
                          "999999")
                    .ok());
    ASSERT_TRUE(Post("WIDGET", 1, 1, 1));
    ASSERT_TRUE(Post("WIDGET", 1, 1, 1));
    EXPECT_EQ(QueryText("SELECT group_concat(reference) FROM stock_tran"), "AI000001,AI000002");
}

TEST_F(PostingTest, NumberContinuesFromTheCompanysHighestReference) {
    // Another user's store is behind: the company already holds AI000010.
    ASSERT_TRUE(
        library_.store
            .Save("Ovrin AI", CompanySettingsSection(folder_.string()), "LastAdjustmentRef", "3")
            .ok());
    ASSERT_TRUE(library_.Connect());
    auto post = library_.values.Session.SdoWorkspace->CreateObjectAs<sdo::StockPost>("StockPost");
    sdo::FieldSet& item = post->Items().Add();
    ASSERT_TRUE(post->Header().Set("STOCK_CODE", "WIDGET").ok() &&
                item.Set("DATE", sdo::Date{2026, 12, 1}).ok() && item.Set("TYPE", 1).ok() &&
                item.Set("QUANTITY", 1).ok() && item.Set("REFERENCE", "AI000010").ok() &&
                post->Update());
    library_.Disconnect();
    EXPECT_EQ(Post("WIDGET", 1, 1, 1).reference, "AI000011");
    EXPECT_EQ(StoredRef(), "11");
}

TEST_F(PostingTest, StoreThatCannotSaveTheNumberRefusesThePosting) {
    {
        // A trigger stands in for a settings store that cannot be written.
        auto db = sql::Database::Open((home_ / "config/settings.db").string(),
                                      sql::Database::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("CREATE TRIGGER full_1 BEFORE INSERT ON setting "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                             "CREATE TRIGGER full_2 BEFORE UPDATE ON setting "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                        .ok());
    }
    AdjustmentPosting posting = Post("WIDGET", 1, 2, 3);
    EXPECT_FALSE(posting);
    EXPECT_NE(posting.reason.find("disk full"), std::string::npos) << posting.reason;
    EXPECT_EQ(posting.reference, "");
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 0);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 10);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 9);
}

// Three users post at once, two of them sharing one settings store and the third with a store
// of its own (another computer): every posting lands and no reference is used twice.
TEST_F(PostingTest, UsersOnSeveralComputersPostingAtOnceNeverShareAReference) {
    constexpr int kEach = 40;
    {
        auto db = sdo::OpenCompany(folder_, sdo::Access::Write);
        ASSERT_TRUE(db.ok()) << db.error();
        for (const char* user : {"CLERK1", "CLERK2"})
            ASSERT_TRUE(sdo::SetUserPassword(*db.value(), user, "").ok());
    }
    ovrin::testing::TempHome other_home;
    struct Poster {
        std::filesystem::path store;
        const char* user;
    };
    const Poster posters[] = {{home_ / "config/settings.db", "MANAGER"},
                              {home_ / "config/settings.db", "CLERK1"},
                              {other_home / "config/settings.db", "CLERK2"}};
    std::vector<pid_t> children;
    for (const Poster& poster : posters) {
        children.push_back(ovrin::testing::StartChild([&] {
            auto store = registry::SettingsStore::Open(poster.store);
            if (!store) return 2;
            ovrin::testing::RecordingPrompts prompts;
            Library library(std::move(store).value(), sdo::Installation(home_ / "install"),
                            prompts);
            library.values = library_.values;
            library.values.Session.SageUserName = poster.user;
            for (int i = 0; i < kEach; ++i) {
                if (!library.Connect()) return 3;
                bool posted = PostAdjustmentIn(library, "WIDGET", 1, 1, 1).posted;
                library.Disconnect();
                if (!posted) return 4;
            }
            return 0;
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(ovrin::testing::WaitChild(child), 0);
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 3 * kEach);
    EXPECT_DOUBLE_EQ(Query("SELECT count(DISTINCT reference) FROM stock_tran"), 3 * kEach);
    EXPECT_EQ(QueryText("SELECT max(reference) FROM stock_tran"), "AI000120");
}

TEST_F(PostingTest, ProductListedByTextIsFoundByItsOwnCode) {
    sdo::ProductRow plain, dashed;
    plain.stock_code = "AB";
    plain.description = "1 - Other";
    plain.sales_price = 1;
    dashed.stock_code = "AB - 1";
    dashed.description = "Dashed Thing";
    dashed.sales_price = 2;
    ASSERT_TRUE(sdo::AddProducts(folder_, {plain, dashed}).ok());
    ProductPrices prices;
    ASSERT_TRUE(LookUpProductPrices(library_, {"", "AB - 1 - Dashed Thing"}, prices, {}));
    EXPECT_EQ(prices.StockCode, "AB - 1");
    EXPECT_EQ(prices.DefaultSalePrice, "2.00");
    ASSERT_TRUE(LookUpProductPrices(library_, {"", "AB - 1 - Other"}, prices, {}));
    EXPECT_EQ(prices.StockCode, "AB");
    EXPECT_FALSE(LookUpProductPrices(library_, {"", "AB - 1 - Renamed"}, prices, {}));
    EXPECT_EQ(prices.StockCode, "");
}

// The batch's options change only what they name; without them the posting is the window's.
TEST_F(PostingTest, OptionsChangeOnlyWhatTheyName) {
    struct Case {
        const char* why;
        AdjustmentOptions options;
        std::string details;
        double sales_price;
    };
    AdjustmentOptions given_details;
    given_details.details = "Pallet 3, damaged box";
    AdjustmentOptions keep_price;
    keep_price.set_sales_price = false;
    const Case cases[] = {
        {"the window's posting", {}, std::string(58, 'w'), 5.01},
        {"details from the file", given_details, "Pallet 3, damaged box", 5.01},
        {"sales price left alone", keep_price, std::string(58, 'w'), 9},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(library_.Connect());
        AdjustmentPosting posting =
            PostAdjustmentIn(library_, "WIDGET", 2, 3.333, 5.005, c.options);
        library_.Disconnect();
        ASSERT_TRUE(posting) << c.why;
        EXPECT_EQ(QueryText("SELECT details FROM stock_tran WHERE reference = '" +
                            posting.reference + "'"),
                  c.details)
            << c.why;
        EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 3.33) << c.why;
        EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), c.sales_price) << c.why;
        // Back to the starting price for the next case.
        auto db =
            sql::Database::Open(sdo::SetupFileOf(folder_).string(), sql::Database::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("UPDATE stock SET sales_price = 9").ok());
    }
}

TEST_F(PostingTest, ReferenceIsHandedOverBeforeThePostingCommits) {
    std::vector<std::string> seen;
    AdjustmentOptions options;
    options.reference_taken = [&](const std::string& reference) -> Status {
        // Another reader still sees the company without this posting.
        seen.push_back(reference + " " +
                       std::to_string(static_cast<int>(Query("SELECT count(*) FROM stock_tran"))));
        return {};
    };
    ASSERT_TRUE(library_.Connect());
    EXPECT_TRUE(PostAdjustmentIn(library_, "WIDGET", 1, 1, 1, options));
    options.reference_taken = [&](const std::string& reference) -> Status {
        seen.push_back(reference);
        return Error{"journal full"};
    };
    AdjustmentPosting refused = PostAdjustmentIn(library_, "WIDGET", 1, 7, 8, options);
    library_.Disconnect();
    EXPECT_EQ(seen, (std::vector<std::string>{"AI000001 0", "AI000002"}));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.reason, "journal full");
    EXPECT_EQ(refused.reference, "AI000002");  // used up
    EXPECT_EQ(StoredRef(), "2");
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 1);
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 1);  // not 7
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 1);          // not 8
}

TEST(AdjustmentDetailsTest, CutsCharactersNotBytesThenTrims) {
    EXPECT_EQ(AdjustmentDetails(""), "");
    EXPECT_EQ(AdjustmentDetails(std::string(70, 'x')), std::string(60, 'x'));
    EXPECT_EQ(AdjustmentDetails(std::string(55, 'x') + "     yyy"), std::string(55, 'x'));
    std::string accents;
    for (int i = 0; i < 70; ++i)
        accents += "\xC3\xA9";
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty += "\xC3\xA9";
    EXPECT_EQ(AdjustmentDetails(accents), sixty);
    EXPECT_EQ(AdjustmentDetails("  padded  "), "padded");
}

}  // namespace
}  // namespace ovrin
