/*
 * Tests reversing a stock adjustment in, checking the stock and stock_tran rows against what
 * `ReverseAdjustment` reports. The fixture builds a one-product company, posts adjustments through
 * `PostAdjustmentIn`, and records each posted line under its reference as the window would show
 * it. That recorded `LineToReverse` is later handed to `ReverseAdjustment`. Between posting and
 * reversing, tests edit the company file with plain SQL to act as another program would. Each
 * posting or reversal connects the library and disconnects it afterwards, so these direct edits
 * never meet an open connection of the program's own.
 */
#include "posting/adjustment_reversal.h"

#include <gtest/gtest.h>

#include <map>

#include "entry/number_text.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/workspace.h"
#include "posting/adjustment_in.h"
#include "test_support/company_query.h"
#include "test_support/library_fixture.h"

namespace ovrin {
namespace {

// WIDGET: 10 in stock at a last purchase price of 4 and a sales price of 9.
class ReversalTest : public ovrin::testing::LibraryCompanyTest {
  protected:
    ReversalTest() {
        sdo::CompanyDefinition definition;
        definition.name = "Reversal Ltd";
        sdo::ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.description = "Blue widget";
        widget.qty_in_stock = 10;
        widget.sales_price = 9;
        widget.last_purchase_price = 4;
        MakeCompany(definition, {widget});
    }
    // Disconnects again so that a test that stops between `Connect` and `Disconnect` leaves no
    // connection open.
    ~ReversalTest() override { library_.Disconnect(); }

    // Records the line under its reference with the product code in upper case, though it is
    // posted as "widget", and the quantity as two-decimal text: 3 becomes "3.00". A repeated
    // reference overwrites the earlier entry, so tests that reuse a reference copy the line out
    // first.
    std::string PostIn(double quantity, double cost, double sale, bool set_sales_price = true) {
        EXPECT_TRUE(library_.Connect());
        AdjustmentOptions options;
        options.set_sales_price = set_sales_price;
        AdjustmentPosting posting =
            PostAdjustmentIn(PostingContextOf(library_.values, library_.store), "widget", quantity,
                             cost, sale, options);
        library_.Disconnect();
        // The reason and the refusal are both streamed, so a failed posting shows why it was
        // refused.
        EXPECT_TRUE(posting) << posting.reason << posting.refusal;
        posted_[posting.reference] = {posting.transaction_id, "WIDGET", FormatDecimal(quantity, 2)};
        return posting.reference;
    }
    // The line as the window shows it, by its reference in this test.
    AdjustmentReversal Reverse(const std::string& reference) { return Reverse(posted_[reference]); }
    // Takes any line, not only a recorded one, so tests can pass ids, codes or quantities that do
    // not match the company.
    AdjustmentReversal Reverse(const LineToReverse& line) {
        EXPECT_TRUE(library_.Connect());
        AdjustmentReversal reversal =
            ReverseAdjustment(PostingContextOf(library_.values, library_.store), line);
        library_.Disconnect();
        return reversal;
    }
    // A change to the company behind the program's back, as another program would make it.
    void Change(const std::string& sql) {
        // Opens its own read-write connection to the setup file. The connection closes when `db`
        // leaves scope, and the failed `ASSERT_TRUE` returns only from this helper.
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec(sql.c_str()).ok()) << sql;
    }
    double Query(const std::string& sql) { return ovrin::testing::QueryNumber(folder_, sql); }
    std::string QueryText(const std::string& sql) {
        return ovrin::testing::QueryText(folder_, sql);
    }
    // Type 2 rows are the adjustment-out lines a reversal writes, as the first test reads them
    // back.
    double Outs() { return Query("SELECT count(*) FROM stock_tran WHERE type = 2"); }

    // Keyed by reference; each entry holds the transaction id, code and quantity text from the
    // most recent posting under that reference.
    std::map<std::string, LineToReverse> posted_;
};

TEST_F(ReversalTest, ReversalPostsAnAdjustmentOutAndPutsThePricesBack) {
    // Posting 3 at cost 5.5 and sale 12 raises stock from 10 to 13 and sets both prices. The
    // reversal takes the 3 back out at the same 5.5 under the same reference.
    std::string reference = PostIn(3, 5.5, 12);
    ASSERT_EQ(reference, "AI000001");
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 13);

    AdjustmentReversal reversal = Reverse(reference);
    ASSERT_TRUE(reversal) << reversal.reason;
    EXPECT_EQ(reversal.prices.put_back, (std::vector<std::string>{"the last purchase price to 4.00",
                                                                  "the sales price to 9.00"}));
    EXPECT_TRUE(reversal.prices.left.empty());
    EXPECT_EQ(Outs(), 1);
    EXPECT_EQ(QueryText("SELECT reference FROM stock_tran WHERE type = 2"), "AI000001");
    EXPECT_EQ(QueryText("SELECT details FROM stock_tran WHERE type = 2"), "Reversal of AI000001");
    EXPECT_EQ(QueryText("SELECT stock_code FROM stock_tran WHERE type = 2"), "WIDGET");
    EXPECT_DOUBLE_EQ(Query("SELECT quantity FROM stock_tran WHERE type = 2"), 3);
    EXPECT_DOUBLE_EQ(Query("SELECT cost_price FROM stock_tran WHERE type = 2"), 5.5);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 10);
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 4);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 9);
    // The reversal used no number of its own.
    EXPECT_EQ(PostIn(1, 1, 1), "AI000002");
}

// Each price goes back only while the product still holds what the line set; the message names
// every price left alone.
TEST_F(ReversalTest, APriceChangedSinceTheLineIsLeftAndNamed) {
    // Each case gives an edit made after the line, the prices expected after the reversal, and the
    // prices the reversal must report as left alone.
    struct Case {
        const char* why;
        const char* change;
        double cost_after, sale_after;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {.why = "nothing changed", .change = "", .cost_after = 4, .sale_after = 9, .left = {}},
        {.why = "the sales price changed",
         .change = "UPDATE stock SET sales_price = 15",
         .cost_after = 4,
         .sale_after = 15,
         .left = {"the sales price (it was changed after the line: 15.00)"}},
        {.why = "the cost changed",
         .change = "UPDATE stock SET last_purchase_price = 6",
         .cost_after = 6,
         .sale_after = 9,
         .left = {"the last purchase price (it was changed after the line: 6.00)"}},
        {.why = "both changed",
         .change = "UPDATE stock SET last_purchase_price = 6, sales_price = 15",
         .cost_after = 6,
         .sale_after = 15,
         .left = {"the last purchase price (it was changed after the line: 6.00)",
                  "the sales price (it was changed after the line: 15.00)"}},
        {.why = "changed below a cent: the same price as shown",
         .change = "UPDATE stock SET sales_price = 12.001",
         .cost_after = 4,
         .sale_after = 9,
         .left = {}},
        {.why = "posted by a build that kept no prices before",
         .change =
             "UPDATE stock_tran SET prior_sales_price = NULL, prior_last_purchase_price = NULL",
         .cost_after = 5.5,
         .sale_after = 12,
         .left = {"the last purchase price (the price before the line is not known)",
                  "the sales price (the price before the line is not known)"}},
    };
    // All cases share one company. Each resets the prices to 4 and 9 before posting, so every line
    // records the same prices before it, and each reversal returns stock to 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Change("UPDATE stock SET last_purchase_price = 4, sales_price = 9");
        std::string reference = PostIn(3, 5.5, 12);
        // An empty edit string means no change: the test reads only its first character.
        if (*c.change) Change(c.change);
        // In the sub-cent case, 12.001 shows as 12.00, the price the line set, so the sales price
        // still goes back to 9. Clearing the prior prices touches every stock_tran row, but only
        // the newest line is reversed.
        AdjustmentReversal reversal = Reverse(reference);
        ASSERT_TRUE(reversal) << reversal.reason;
        EXPECT_EQ(reversal.prices.left, c.left);
        EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), c.cost_after);
        EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), c.sale_after);
    }
}

TEST_F(ReversalTest, ALineThatLeftTheSalesPriceAloneRestoresOnlyTheCost) {
    // With `set_sales_price` off, the sale of 100 is not applied and the sales price stays 9.
    std::string reference = PostIn(2, 5, 100, false);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 9);
    Change("UPDATE stock SET sales_price = 11");
    AdjustmentReversal reversal = Reverse(reference);
    ASSERT_TRUE(reversal) << reversal.reason;
    // The line never set the sales price.
    EXPECT_EQ(reversal.prices.put_back,
              (std::vector<std::string>{"the last purchase price to 4.00"}));
    EXPECT_TRUE(reversal.prices.left.empty());
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 11);
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 4);
}

TEST_F(ReversalTest, BelowZeroInStockNothingIsPostedAndTheReasonSaysSo) {
    std::string reference = PostIn(3, 5.5, 12);
    // Taking 3 out of 2 would leave -1 in stock.
    Change("UPDATE stock SET qty_in_stock = 2");  // sold since
    AdjustmentReversal reversal = Reverse(reference);
    EXPECT_FALSE(reversal);
    EXPECT_EQ(reversal.reason,
              "Reversing it would take WIDGET below zero in stock (2.00 in stock, 3.00 to take "
              "out)");
    EXPECT_EQ(Outs(), 0);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 2);
    // The refused reversal leaves both prices at what the line set, 5.5 and 12, as well as the
    // quantity.
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 5.5);
    EXPECT_DOUBLE_EQ(Query("SELECT sales_price FROM stock"), 12);

    // Exactly to zero is allowed, even when the sum of the stored figures is a hair below.
    Change("UPDATE stock SET qty_in_stock = 2.9999999999999996");
    EXPECT_TRUE(Reverse(reference));
}

TEST_F(ReversalTest, ALineIsReversedOnceEvenWhenTheCompanyAllowsNegativeStock) {
    // Even with negative stock allowed, the second attempt is refused because the line itself is
    // already marked reversed, not by any stock check.
    Change("UPDATE setup SET allow_negative_stock = 1");
    std::string reference = PostIn(3, 5.5, 12);
    ASSERT_TRUE(Reverse(reference));
    AdjustmentReversal again = Reverse(reference);
    EXPECT_FALSE(again);
    EXPECT_TRUE(again.already_reversed);
    EXPECT_EQ(again.reason, "AI000001 is already reversed");
    EXPECT_EQ(Outs(), 1);
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 10);

    // The company's own refusal is passed on with its words.
    std::string second = PostIn(1, 1, 1);
    Change(
        "CREATE TRIGGER refuse BEFORE INSERT ON stock_tran BEGIN SELECT RAISE(ABORT, "
        "'closed for the year'); END");
    AdjustmentReversal refused = Reverse(second);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.already_reversed);
    EXPECT_NE(refused.reason.find("The company refused it: "), std::string::npos) << refused.reason;
    EXPECT_NE(refused.reason.find("closed for the year"), std::string::npos) << refused.reason;
    // A refused reversal leaves the price at 1 rather than putting back the 4 that stood before
    // the line.
    EXPECT_DOUBLE_EQ(Query("SELECT last_purchase_price FROM stock"), 1);
}

TEST_F(ReversalTest, OnlyTheRowShownOfThisProgramsAdjustmentsCanBeReversed) {
    std::string reference = PostIn(1, 1, 1);
    // Copied before the cases so later lookups cannot change it.
    const LineToReverse line = posted_[reference];
    // Copies the posted row as a type 1 line with reference PO1234, a line this program did not
    // post.
    Change(
        "INSERT INTO stock_tran(stock_id, stock_code, type, date, reference, quantity,"
        " posted_by, posted_at) SELECT stock_id, stock_code, 1, date, 'PO1234', 1, posted_by,"
        " posted_at FROM stock_tran LIMIT 1");
    const std::int64_t hand_made =
        static_cast<std::int64_t>(Query("SELECT id FROM stock_tran WHERE reference = 'PO1234'"));
    const std::string only_ours =
        "Only adjustments posted by this program (reference AI and six digits) can be reversed";
    struct Case {
        const char* why;
        LineToReverse line;
        std::string reason;
    };
    // Id 0 and the hand-made row are both refused as not this program's. An id 99 past the posted
    // one names no row. The right id shown with another product or quantity is refused with the
    // company's own description of the line.
    const Case cases[] = {
        {.why = "no key",
         .line = {.transaction_id = 0, .stock_code = "WIDGET", .quantity = "1.00"},
         .reason = only_ours},
        {.why = "another program's",
         .line = {.transaction_id = hand_made, .stock_code = "WIDGET", .quantity = "1.00"},
         .reason = only_ours},
        {.why = "no such row",
         .line = {.transaction_id = line.transaction_id + 99,
                  .stock_code = "WIDGET",
                  .quantity = "1.00"},
         .reason = "The company holds no such adjustment in"},
        {.why = "another product shown",
         .line = {.transaction_id = line.transaction_id,
                  .stock_code = "GADGET",
                  .quantity = "1.00"},
         .reason = "The company's line " + reference + " is 1.00 of WIDGET, not the line shown"},
        {.why = "another quantity shown",
         .line = {.transaction_id = line.transaction_id,
                  .stock_code = "WIDGET",
                  .quantity = "2.00"},
         .reason = "The company's line " + reference + " is 1.00 of WIDGET, not the line shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AdjustmentReversal reversal = Reverse(c.line);
        EXPECT_FALSE(reversal);
        EXPECT_EQ(reversal.reason, c.reason);
    }
    // No case wrote an out line.
    EXPECT_EQ(Outs(), 0);
    // Not connected: refused, not crashed.
    EXPECT_EQ(ReverseAdjustment(PostingContextOf(library_.values, library_.store), line).reason,
              "The company is not open");
}

// References repeat after a wrap: two rows sharing one are reversed each by its own key, never
// the other, and "already reversed" is decided by the row itself.
TEST_F(ReversalTest, OfTwoRowsSharingAReferenceOnlyTheOneShownIsReversed) {
    // The first posting takes AI000001. Resetting the counter to 0 makes the next posting take
    // AI000001 again under a new transaction id.
    std::string reference = PostIn(2, 1, 5);
    const LineToReverse first = posted_[reference];
    Change("UPDATE setup SET last_adjustment_in = 0");  // the counter came round again
    ASSERT_EQ(PostIn(3, 2, 6), reference);
    const LineToReverse second = posted_[reference];
    ASSERT_NE(first.transaction_id, second.transaction_id);

    AdjustmentReversal reversal = Reverse(first);
    ASSERT_TRUE(reversal) << reversal.reason;
    EXPECT_EQ(reversal.original.transaction_id, first.transaction_id);
    // 10 + 2 + 3 - 2 = 13: only the first row's 2 came back out.
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 10 + 2 + 3 - 2);
    EXPECT_DOUBLE_EQ(Query("SELECT reversed_by IS NULL FROM stock_tran WHERE id = " +
                           std::to_string(second.transaction_id)),
                     1);
    AdjustmentReversal again = Reverse(first);
    EXPECT_FALSE(again);
    EXPECT_TRUE(again.already_reversed);
    // Reversing the second row takes out its 3, leaving 10 in stock and two out lines in all.
    ASSERT_TRUE(Reverse(second)) << "the other row still stands";
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock"), 10);
    EXPECT_EQ(Outs(), 2);
}

// A reference passes only as "AI" followed by exactly six digits. The failing samples differ by
// length, letter case, a space, the prefix or a non-digit.
TEST(AdjustmentReferenceTest, AIAndSixDigits) {
    EXPECT_TRUE(IsAdjustmentReference("AI000001"));
    EXPECT_TRUE(IsAdjustmentReference("AI999999"));
    for (const char* other :
         {"", "AI", "AI0000001", "Ai000001", "AI 00001", "XI000001", "AI00000-"})
        EXPECT_FALSE(IsAdjustmentReference(other)) << other;
}

}  // namespace
}  // namespace ovrin
