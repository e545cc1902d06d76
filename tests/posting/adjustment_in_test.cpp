/*
 * Checks the posting of stock adjustments in, against a company built fresh for each test. A good
 * posting writes one transaction, updates stock and prices, and takes its AI reference from the
 * company's own counter; a refusal leaves the company and the counter untouched. Each test either
 * goes through the fixture's Post or calls PostAdjustmentIn itself between Connect and Disconnect,
 * then reads the company's tables back with plain SQL. The user's settings store holds
 * LastAdjustmentRef only as a record, and several tests seed it with other values to show it never
 * decides the next number. Product look-up by code or by listed text, and the cutting of details,
 * are checked too.
 */
#include "posting/adjustment_in.h"

#include <gtest/gtest.h>

#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/stock_post.h"
#include "posting/price_lookup.h"
#include "support/company_connection.h"
#include "support/settings_io.h"
#include "test_support/answer.h"
#include "test_support/child_process.h"
#include "test_support/company_query.h"
#include "test_support/library_fixture.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

using ovrin::testing::Answer;

class PostingTest : public ovrin::testing::LibraryCompanyTest {
  protected:
    // Builds a company with quantities and unit prices at two places and one product, WIDGET, with
    // 10 in stock, a sale price of 9 and a last purchase price of 4. Its description is 58
    // letters, two spaces and a tail, so a 60-character cut lands inside the spaces.
    PostingTest() {
        sdo::CompanyDefinition definition;
        definition.name = "Posting Ltd";
        definition.qty_decimals = 2;
        definition.unit_decimals = 2;
        sdo::ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.description = std::string(58, 'w') + "  tail beyond sixty characters";
        widget.qty_in_stock = 10;
        widget.sales_price = 9;
        widget.last_purchase_price = 4;
        MakeCompany(definition, {widget});
    }

    // Connects, posts and disconnects again, so each posting uses a connection of its own. EXPECT
    // rather than ASSERT guards Connect because the helper returns a value.
    AdjustmentPosting Post(const std::string& code, double quantity, double cost, double sale) {
        EXPECT_TRUE(library_.Connect());
        AdjustmentPosting posting = PostAdjustmentIn(
            PostingContextOf(library_.values, library_.store), code, quantity, cost, sale);
        library_.Disconnect();
        return posting;
    }

    double Query(const std::string& sql) { return ovrin::testing::QueryNumber(folder_, sql); }
    std::string QueryText(const std::string& sql) {
        return ovrin::testing::QueryText(folder_, sql);
    }
    // Reads the user's record of the last number from the settings section of the company folder;
    // it is empty until a posting stores one.
    std::string StoredRef() {
        return library_.store
            .Get("Ovrin AI", CompanySettingsSection(folder_.string()), "LastAdjustmentRef", "")
            .value();
    }
};

// Traces one posting. The code is matched to WIDGET whatever its case, and quantity 2.5 keeps its
// two places, so stock goes 10 + 2.5 = 12.5. Cost 3.333 rounds to 3.33 and sale 5.005 to 5.01. The
// details are the description cut to 60 characters and trimmed, which drops the tail and both
// spaces and leaves the 58 letters.
TEST_F(PostingTest, AdjustmentInReachesTheCompanyWithItsFields) {
    AdjustmentPosting posting = Post("widget", 2.5, 3.333, 5.005);
    ASSERT_TRUE(posting);
    // With the company counter at 0 the first number is 1, written as AI and six digits.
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
    // Both the settings store and the in-memory settings keep the bare number, not the reference.
    EXPECT_EQ(StoredRef(), "1");
    EXPECT_EQ(library_.values.Settings[SettingItem::LastAdjustmentRef], "1");

    ProductPrices prices;
    int status_shown = 0;
    // The look-up trims the code and matches it whatever its case, formats both prices at the
    // company's two unit places, and calls the status callback twice for this one look-up.
    EXPECT_TRUE(Answer(LookUpProductPrices(library_.Company(), {" widget ", "x"}, prices,
                                           [&] { ++status_shown; })));
    EXPECT_EQ(prices.DefaultSalePrice, "5.01");
    EXPECT_EQ(prices.DefaultUnitCost, "3.33");
    EXPECT_EQ(prices.StockCode, "WIDGET");
    EXPECT_EQ(status_shown, 2);
    // An unknown code with no text answers false and clears every price field, which the empty
    // concatenation below shows.
    EXPECT_FALSE(Answer(LookUpProductPrices(library_.Company(), {"NOSUCH", ""}, prices, {})));
    EXPECT_EQ(prices.DefaultSalePrice + prices.DefaultUnitCost + prices.StockCode, "");
}

// Each case is refused before anything is written. A blank code, a quantity that rounds to 0 at no
// decimal places (0.4 becomes 0) and a cost below 0 each get a reason. A code the company does not
// hold is refused by the company, so it leaves the reason empty and fills refusal instead.
TEST_F(PostingTest, RefusalsPostNothing) {
    library_.values.Company.QtyDecimals = 0;
    struct Case {
        const char* why;
        std::string code;
        double quantity;
        double cost;
        std::string reason;  // "" when the company itself refuses
    };
    for (const Case& c : {
             Case{.why = "empty code",
            .code = "  ",
            .quantity = 1,
            .cost = 1,
            .reason = "No product was given"},
             Case{.why = "quantity rounds to 0",
             .code = "WIDGET",
             .quantity = 0.4,
             .cost = 1,
             .reason = "The quantity must be above 0"},
             Case{.why = "negative cost",
             .code = "WIDGET",
             .quantity = 1,
             .cost = -0.01,
             .reason = "The unit cost must not be below 0"},
             Case{.why = "unknown product",
             .code = "NOSUCH",
             .quantity = 1,
             .cost = 1,
             .reason = ""},
         }) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(library_.Connect());
        library_.values.Company.QtyDecimals = 0;  // the connection reads 2 from the company
        AdjustmentPosting posting = PostAdjustmentIn(
            PostingContextOf(library_.values, library_.store), c.code, c.quantity, c.cost, 1);
        library_.Disconnect();
        EXPECT_FALSE(posting.posted);
        EXPECT_EQ(posting.reason, c.reason);
        // Every refusal carries its text in one of the two fields.
        EXPECT_NE(posting.reason + posting.refusal, "");
    }
    // After all four cases no transaction exists, no number was stored and the sale price is still
    // the starting 9.
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 0);
    EXPECT_EQ(StoredRef(), "");  // no number was used up
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 9);
}

// The number, the transaction and the prices reach the company together or not at all; the
// user's stored number is a record and decides nothing.
TEST_F(PostingTest, RejectedTransactionUsesNoNumberAndLeavesThePrices) {
    // The store claims 41 was the last number, while the company's counter is still 0.
    ASSERT_TRUE(
        library_.store
            .Save("Ovrin AI", CompanySettingsSection(folder_.string()), "LastAdjustmentRef", "41")
            .ok());
    {
        // The connection is scoped so that it closes before the posting opens its own.
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        // A trigger stands in for the company refusing the transaction.
        ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON stock_tran "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .ok());
    }
    AdjustmentPosting refused = Post("WIDGET", 1, 2, 3);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.unreachable);
    EXPECT_NE(refused.refusal.find("refused"), std::string::npos) << refused.refusal;
    EXPECT_EQ(refused.reference, "");
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 0);
    // The company's counter stays at 0, so the refused posting used up no number.
    EXPECT_DOUBLE_EQ(Query("SELECT last_adjustment_in FROM setup"), 0);
    // Neither price moved, because prices reach the company only together with the transaction.
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 4);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 9);
    EXPECT_EQ(StoredRef(), "41");
    {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("DROP TRIGGER refuse").ok());
    }
    EXPECT_EQ(Post("WIDGET", 1, 2, 3).reference, "AI000001");  // not AI000042
    EXPECT_EQ(StoredRef(), "1");
}

// A company whose last adjustment was AI999999 (after a wrap, or typed by hand) goes on with
// AI000001, AI000002, AI000003; what the user's store says is not read.
TEST_F(PostingTest, NumbersWrapFromTheCompanysCounter) {
    struct Case {
        std::int64_t last;
        int next;
    };
    // Last numbers of 999999 and above, and below 0, go back to 1; 0, 41 and 999998 each step up
    // by one.
    for (const Case& c : {Case{0, 1}, Case{41, 42}, Case{999998, 999999}, Case{999999, 1},
                          Case{1000005, 1}, Case{-7, 1}})
        EXPECT_EQ(NextAdjustmentNumber(c.last), c.next) << c.last;
    // A reference pads the number with zeros to six digits after AI.
    EXPECT_EQ(AdjustmentReference(7), "AI000007");
    {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        // The company counter now sits at 999999 and the store below says 500, yet the three
        // postings must come out as 1, 2 and 3.
        ASSERT_TRUE(db->Exec("UPDATE setup SET last_adjustment_in = 999999").ok());
    }
    ASSERT_TRUE(
        library_.store
            .Save("Ovrin AI", CompanySettingsSection(folder_.string()), "LastAdjustmentRef", "500")
            .ok());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Post("WIDGET", 1, 1, 1));
    EXPECT_EQ(QueryText("SELECT group_concat(reference) FROM stock_tran"),
              "AI000001,AI000002,AI000003");
    // The store ends holding 3, copied from the company, and the company's counter also reads 3.
    EXPECT_EQ(StoredRef(), "3");
    EXPECT_DOUBLE_EQ(Query("SELECT last_adjustment_in FROM setup"), 3);
}

// The user's record of the last number is written without waiting and decides nothing, so a
// store that cannot be written does not stop a posting.
TEST_F(PostingTest, AStoreThatCannotBeWrittenDoesNotStopThePosting) {
    {
        // A trigger stands in for a settings store that cannot be written.
        auto db = db::sqlite::Connection::Open((home_ / "config/settings.db").string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("CREATE TRIGGER full_1 BEFORE INSERT ON setting "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                             "CREATE TRIGGER full_2 BEFORE UPDATE ON setting "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                        .ok());
    }
    // The posting succeeds even though every write to the setting table aborts, and the sale price
    // becomes the 3 passed in.
    AdjustmentPosting posting = Post("WIDGET", 1, 2, 3);
    EXPECT_TRUE(posting);
    EXPECT_EQ(posting.reference, "AI000001");
    EXPECT_GT(posting.transaction_id, 0);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 11);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 3);
}

// Three users post at once, two of them sharing one settings store and the third with a store
// of its own (another computer), across the wrap of the numbers: every posting lands and no
// reference is used twice.
TEST_F(PostingTest, UsersOnSeveralComputersPostingAtOnceNeverShareAReference) {
    // Forty postings from each of three processes, 120 in all.
    constexpr int kEach = 40;
    {
        auto db = sdo::OpenCompany(folder_, sdo::Access::Write);
        ASSERT_TRUE(db.ok()) << db.error();
        // Each clerk is given an empty password before the children start connecting under its
        // name.
        for (const char* user : {"CLERK1", "CLERK2"})
            ASSERT_TRUE(sdo::SetUserPassword(*db.value(), user, "").ok());
    }
    {
        // Across the wrap: no number is used twice before it.
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        // From 999990 the 120 postings take 999991 to 999999 (9 numbers) and then 1 to 111, which
        // is what the last three checks expect.
        ASSERT_TRUE(db->Exec("UPDATE setup SET last_adjustment_in = 999990").ok());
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
        // Each child opens its own store and Library and copies the parent's values, changing only
        // the user. Its exit code tells which step failed: 2 the store, 3 the connection, 4 a
        // posting.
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
                bool posted = PostAdjustmentIn(PostingContextOf(library.values, library.store),
                                               "WIDGET", 1, 1, 1)
                                  .posted;
                library.Disconnect();
                if (!posted) return 4;
            }
            return 0;
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(ovrin::testing::WaitChild(child), 0);
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 3 * kEach);
    // As many distinct references as rows means no reference was given twice.
    EXPECT_DOUBLE_EQ(Query("SELECT count(DISTINCT reference) FROM stock_tran"), 3 * kEach);
    EXPECT_EQ(QueryText("SELECT min(reference) FROM stock_tran"), "AI000001");
    EXPECT_EQ(QueryText("SELECT max(reference) FROM stock_tran WHERE reference < 'AI9'"),
              "AI000111");
    EXPECT_EQ(QueryText("SELECT min(reference) FROM stock_tran WHERE reference > 'AI9'"),
              "AI999991");
}

// Listed text is code, " - " and description, and both parts may themselves hold " - ", so the
// text is matched against whole products. "AB - 1 - Dashed Thing" is code AB - 1 with its own
// description. "AB - 1 - Other" is code AB with the description 1 - Other.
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
    ASSERT_TRUE(
        Answer(LookUpProductPrices(library_.Company(), {"", "AB - 1 - Dashed Thing"}, prices, {})));
    EXPECT_EQ(prices.StockCode, "AB - 1");
    EXPECT_EQ(prices.DefaultSalePrice, "2.00");
    ASSERT_TRUE(
        Answer(LookUpProductPrices(library_.Company(), {"", "AB - 1 - Other"}, prices, {})));
    EXPECT_EQ(prices.StockCode, "AB");
    // Text that fits no product's code and description together answers false and clears the stock
    // code.
    EXPECT_FALSE(
        Answer(LookUpProductPrices(library_.Company(), {"", "AB - 1 - Renamed"}, prices, {})));
    EXPECT_EQ(prices.StockCode, "");

    // A company that did not answer is not one without the product.
    CompanyConnection connection(library_.Company());
    ASSERT_TRUE(connection);
    {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        // Renaming the stock table makes the company unable to answer while the connection stays
        // open.
        ASSERT_TRUE(db->Exec("ALTER TABLE stock RENAME TO stock_away").ok());
    }
    Result<std::string> unanswered = StockCodeOfEntry(connection, "AB - 1 - Dashed Thing");
    ASSERT_FALSE(unanswered.ok());
    // The error is about the stock table, not a claim that no product was found.
    EXPECT_NE(unanswered.error().find("stock"), std::string::npos) << unanswered.error();
    EXPECT_EQ(unanswered.error().find("No product"), std::string::npos) << unanswered.error();
    // Nor does the price look-up, by code or by text, take it for one.
    connection.Close();
    for (const ListedProduct& listed :
         {ListedProduct{"AB", ""}, ListedProduct{"", "AB - 1 - Dashed Thing"}}) {
        SCOPED_TRACE(listed.stock_code + listed.display_text);
        // With the connection closed, each look-up, whether by code or by text, fails with an
        // error rather than answering false, and leaves every price empty.
        Result<bool> looked = LookUpProductPrices(library_.Company(), listed, prices, {});
        EXPECT_FALSE(looked.ok());
        EXPECT_EQ(prices.DefaultSalePrice + prices.DefaultUnitCost + prices.StockCode, "");
    }
}

// The batch's options change only what they name; without them the posting is the window's.
TEST_F(PostingTest, OptionsChangeOnlyWhatTheyName) {
    // The same posting of 2 at 3.333 with a sale of 5.005 runs three times: with no options, with
    // details given, and with the sale price kept. The last purchase price becomes 3.33 in all
    // three.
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
        {.why = "the window's posting",
         .options = {},
         .details = std::string(58, 'w'),
         .sales_price = 5.01},
        {.why = "details from the file",
         .options = given_details,
         .details = "Pallet 3, damaged box",
         .sales_price = 5.01},
        {.why = "sales price left alone",
         .options = keep_price,
         .details = std::string(58, 'w'),
         .sales_price = 9},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(library_.Connect());
        AdjustmentPosting posting =
            PostAdjustmentIn(PostingContextOf(library_.values, library_.store), "WIDGET", 2, 3.333,
                             5.005, c.options);
        library_.Disconnect();
        ASSERT_TRUE(posting) << c.why;
        EXPECT_EQ(QueryText("SELECT details FROM stock_tran WHERE reference = '" +
                            posting.reference + "'"),
                  c.details)
            << c.why;
        EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 3.33) << c.why;
        EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), c.sales_price) << c.why;
        // Back to the starting price for the next case.
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("UPDATE stock SET sales_price = 9").ok());
    }
}

// A field that cannot be written says which and why, and nothing is posted.
TEST_F(PostingTest, ARefusedFieldIsToldByItsReason) {
    // The lot is valid but the expiry names a day that does not exist, so writing the fields fails
    // and the reason quotes the value.
    AdjustmentOptions options;
    options.lot = "L1";
    options.expiry = "2026-02-30";
    ASSERT_TRUE(library_.Connect());
    AdjustmentPosting posting = PostAdjustmentIn(PostingContextOf(library_.values, library_.store),
                                                 "WIDGET", 2, 3.33, 5, options);
    library_.Disconnect();
    EXPECT_FALSE(posting);
    EXPECT_EQ(posting.reason,
              "The transaction's fields could not be written: The expiry 2026-02-30 is not a "
              "date");
    // The failed field write leaves no transaction behind.
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 0);
}

// The total the line was entered with is kept with it, at the company's unit places, and the
// row is known by its own key.
TEST_F(PostingTest, TheEnteredTotalIsKeptWithTheLine) {
    // A total of 10.004 at the company's two unit places is kept as 10. The second posting, given
    // no total, stores NULL and is found by its transaction id as AI000002.
    AdjustmentOptions options;
    options.total_cost = 10.004;
    ASSERT_TRUE(library_.Connect());
    AdjustmentPosting posting = PostAdjustmentIn(PostingContextOf(library_.values, library_.store),
                                                 "WIDGET", 3, 3.33, 5, options);
    AdjustmentPosting without =
        PostAdjustmentIn(PostingContextOf(library_.values, library_.store), "WIDGET", 3, 3.33, 5);
    library_.Disconnect();
    ASSERT_TRUE(posting);
    ASSERT_TRUE(without);
    EXPECT_DOUBLE_EQ(Query("SELECT total_cost FROM stock_tran WHERE id = " +
                           std::to_string(posting.transaction_id)),
                     10);
    EXPECT_EQ(QueryText("SELECT reference FROM stock_tran WHERE id = " +
                        std::to_string(without.transaction_id)),
              "AI000002");
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran WHERE total_cost IS NULL"), 1);
}

// Cuts to 60 characters, not bytes, then trims spaces at both ends. 70 two-byte letters give 60
// letters, which is 120 bytes. 55 letters followed by five spaces and yyy give the 55 letters,
// because the cut keeps the spaces and the trim removes them.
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
