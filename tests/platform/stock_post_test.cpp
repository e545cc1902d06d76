/*
 * Checks stock adjustment postings end to end against a company made fresh in SetUp. Each case
 * connects a Workspace, fills a StockPost with a header stock code and item FieldSets, and posts
 * it with Update, with UpdateTogether, or inside a workspace group. It then reads the stock,
 * stock_tran and setup tables directly through QueryNumber or Inspect. StockTran objects read
 * stored transactions back by reference or by date. Many cases also check that a refused posting
 * leaves stock, transaction rows and the reference counter as they were. The TEST_P cases are
 * instantiated through OVRIN_ON_BOTH_BACKENDS, and OnServer lets a case tell whether it runs
 * against a server company.
 */
#include "platform/sdo/stock_post.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "company_fixture.h"
#include "platform/sdo/stock_record.h"
#include "platform/sdo/stock_tran.h"
#include "test_support/answer.h"
#include "test_support/child_process.h"
#include "test_support/engine_results.h"

namespace ovrin::sdo {
namespace {
using ovrin::testing::Answer;
using ovrin::testing::CodeOf;
using ovrin::testing::Done;
using ovrin::testing::Made;

// Posts one adjustment in through a connected workspace, as the program does.
Status PostIn(Workspace& workspace, const std::string& code, double quantity,
              const std::function<void(FieldSet&)>& change = {}) {
    // Made unwraps the creation result. A null post means the workspace made no object, so the
    // helper returns an error rather than dereferencing it.
    auto post = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
    if (!post) return Error{"no posting"};
    // The header's code picks the product. Each item below also sets its own code, which lets a
    // case replace the item's code alone and expect a refusal.
    if (Status set = post->Header().Set(sdo::field::kStockCode, code); !set) return set;
    FieldSet& item = post->Items().Add();
    // All the Set calls in the braced list run, left to right, before the loop looks at any
    // Status. The loop then returns the first failure, so a later Set has already run even when an
    // earlier one failed.
    for (const Status& set :
         {item.Set(sdo::field::kStockCode, code), item.Set(sdo::field::kDate, Date{2026, 12, 12}),
          item.Set(sdo::field::kType, 1), item.Set(sdo::field::kQuantity, quantity),
          item.Set(sdo::field::kReference, "AI000001"),
          item.Set(sdo::field::kDetails, "Widget; 'blue' \xC3\xA9"),
          item.Set(sdo::field::kCostPrice, 3.33)}) {
        if (!set) return set;
    }
    // The change runs after the defaults, so a case can overwrite any of them. For example, type 2
    // with quantity 6 tries to take the five WIDGET in stock below zero.
    if (change) change(item);
    // The whole helper's result is Update's Status, and callers read its error code and text.
    return post->Update();
}

// Each test gets its own company, so counts such as Transactions() start at zero and the reference
// counter starts unused.
class StockPostTest : public ovrin::testing::CompanyTest {
  protected:
    void SetUp() override {
        CompanyTest::SetUp();
        // When the base fixture has skipped the test, no company is made.
        if (IsSkipped()) return;
        CompanyDefinition definition;
        definition.name = "Posting Ltd";
        // USER0 to USER3 let separate engines and processes log in under distinct names, beside
        // the MANAGER login that Connected uses.
        for (int i = 0; i < 4; ++i)
            definition.users.push_back({"USER" + std::to_string(i), ""});
        // WIDGET starts with 5 in stock and OTHER with the row's default. Many expected values
        // below are 5 plus or minus what was posted.
        ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.qty_in_stock = 5;
        ProductRow other;
        other.stock_code = "OTHER";
        MakeCompany(definition, {widget, other});
    }
    // Connects only when the workspace is not already logged in. A failed connection is recorded
    // as a test failure, but the workspace is still returned.
    Workspace& Connected() {
        Workspace& workspace = engine_.Workspaces().Add("MainSpace");
        EXPECT_TRUE(workspace.LoginStatus() || workspace.Connect(folder_.string(), "MANAGER", ""));
        return workspace;
    }
    // The code is pasted between quotes in the SQL, so this is only called with the literal
    // product codes used here.
    double InStock(const char* code) {
        return QueryNumber(std::string("SELECT qty_in_stock FROM stock WHERE stock_code='") + code +
                           "'");
    }
    // Counts come back as doubles from QueryNumber, so they are compared with EXPECT_DOUBLE_EQ.
    double Transactions() { return QueryNumber("SELECT count(*) FROM stock_tran"); }
};

// Posting "widget" in lower case moves the WIDGET row from 5 to 7.5 and leaves OTHER at 0. The
// product is matched without regard to case, while stock_tran keeps the code as typed.
TEST_P(StockPostTest, AdjustmentInIsStoredWithTheStockMovement) {
    ASSERT_TRUE(PostIn(Connected(), "widget", 2.5));
    EXPECT_DOUBLE_EQ(InStock("WIDGET"), 7.5);
    EXPECT_DOUBLE_EQ(InStock("OTHER"), 0);
    auto db = Inspect();
    auto row = db->Prepare(
        "SELECT stock_code, type, date, reference, details, quantity, cost_price, posted_by,"
        " stock_id FROM stock_tran");
    ASSERT_TRUE(row.ok() && row->Step().value());
    EXPECT_EQ(row->ColumnText(0), "widget");
    EXPECT_EQ(row->ColumnInt(1), 1);
    // The date column holds ISO year-month-day text, not a number.
    EXPECT_EQ(row->ColumnText(2), "2026-12-12");
    EXPECT_EQ(row->ColumnText(3), "AI000001");
    EXPECT_EQ(row->ColumnText(4), "Widget; 'blue' \xC3\xA9");
    EXPECT_DOUBLE_EQ(row->ColumnDouble(5), 2.5);
    EXPECT_DOUBLE_EQ(row->ColumnDouble(6), 3.33);
    // posted_by comes from the MANAGER login made by Connected, not from any item field.
    EXPECT_EQ(row->ColumnText(7), "MANAGER");
    // WIDGET was the first product made in SetUp, and its stock_id reads 1.
    EXPECT_EQ(row->ColumnInt(8), 1);
}

// Each case posts quantity 1 through PostIn before its change is applied. "out below zero" asks
// for 6 out of 5, and "details over 60" sets 61 characters.
TEST_P(StockPostTest, RejectedPostingsChangeNothing) {
    struct Case {
        const char* why;
        std::string code;
        std::function<void(FieldSet&)> change;
    };
    const Case cases[] = {
        {.why = "unknown product", .code = "NOSUCH", .change = {}},
        {.why = "zero quantity",
         .code = "WIDGET",
         .change = [](FieldSet& item) { (void)item.Set(sdo::field::kQuantity, 0); }},
        {.why = "negative cost",
         .code = "WIDGET",
         .change = [](FieldSet& item) { (void)item.Set(sdo::field::kCostPrice, -1); }},
        {.why = "other type",
         .code = "WIDGET",
         .change = [](FieldSet& item) { (void)item.Set(sdo::field::kType, 5); }},
        {.why = "item for another product",
         .code = "WIDGET",
         .change = [](FieldSet& item) { (void)item.Set(sdo::field::kStockCode, "OTHER"); }},
        {.why = "details over 60",
         .code = "WIDGET",
         .change =
             [](FieldSet& item) { (void)item.Set(sdo::field::kDetails, std::string(61, 'x')); }},
        {.why = "out below zero",
         .code = "WIDGET",
         .change =
             [](FieldSet& item) {
                 (void)item.Set(sdo::field::kType, 2);
                 (void)item.Set(sdo::field::kQuantity, 6);
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case calls Connected again. Because Connected skips Connect when already logged
        // in, a refusal must not leave that login unusable for the next case.
        Workspace& workspace = Connected();
        Status refused = PostIn(workspace, c.code, 1, c.change);
        // Each refusal in the table reports the same kWriteFailed code, whatever the reason.
        EXPECT_EQ(CodeOf(refused), kWriteFailed);
        EXPECT_FALSE(refused.ok() && refused.error().empty());
    }
    // Missing fields: a bare posting.
    auto post = Made(Connected().CreateObjectAs<StockPost>("StockPost"));
    // A posting with neither header code nor items is refused. Setting the header code alone is
    // still refused while there is no item.
    EXPECT_FALSE(post->Update());
    ASSERT_TRUE(post->Header().Set(sdo::field::kStockCode, "WIDGET").ok());
    EXPECT_FALSE(post->Update());
    FieldSet& item = post->Items().Add();
    // An unknown field name and a date given as text are both refused at Set. The item is left
    // with no date, so Update names DATE as the missing field.
    EXPECT_FALSE(item.Set(FieldName("COLOUR"), "red").ok());
    EXPECT_FALSE(item.Set(sdo::field::kDate, "12/12/2026").ok());
    Status missing = post->Update();
    EXPECT_NE(missing.error().find("DATE is missing"), std::string::npos);

    // After the seven table cases and the bare posting, there is no transaction row and WIDGET
    // still holds 5.
    EXPECT_DOUBLE_EQ(Transactions(), 0);
    EXPECT_DOUBLE_EQ(InStock("WIDGET"), 5);
}

// A finds the product, B posts, then A posts on the same connection it found with: A's find
// must not leave a read open whose snapshot B's posting has made stale.
TEST_P(StockPostTest, PostedTransactionsAreFoundByReference) {
    // Three postings: WIDGET 2 and OTHER 4 keep the default reference AI000001, and OTHER 3 gets
    // AI000002.
    Workspace& workspace = Connected();
    ASSERT_TRUE(PostIn(workspace, "WIDGET", 2));
    ASSERT_TRUE(PostIn(workspace, "OTHER", 3, [](FieldSet& item) {
        // An ASSERT inside the lambda returns only from the lambda, so a failed Set here is
        // recorded but the posting still goes on.
        ASSERT_TRUE(item.Set(sdo::field::kReference, "AI000002").ok());
    }));
    ASSERT_TRUE(PostIn(workspace, "OTHER", 4));  // the same reference as the first
    auto transactions = Made(workspace.CreateObjectAs<StockTran>("StockTran"));
    ASSERT_TRUE(transactions);
    EXPECT_EQ(transactions->Find().error_code(), kMissingField);     // nothing to look for yet
    EXPECT_FALSE(transactions->Set(sdo::field::kQuantity, 1).ok());  // read only

    ASSERT_TRUE(transactions->Set(sdo::field::kReference, "AI000001").ok());
    std::vector<std::string> found;
    // Find gives the first match and FindNext each further one. The loop ends at the first answer
    // that is false.
    for (bool more = Answer(transactions->Find()); more; more = Answer(transactions->FindNext())) {
        found.push_back(transactions->Get(sdo::field::kStockCode)->ToText() + " " +
                        transactions->Get(sdo::field::kQuantity)->ToText() + " " +
                        transactions->Get(sdo::field::kType)->ToText() + " " +
                        transactions->Get(sdo::field::kDate)->ToText() + " " +
                        transactions->Get(sdo::field::kCostPrice)->ToText() + " " +
                        transactions->Get(sdo::field::kDetails)->ToText());
    }
    // Matches come in posting order, skipping OTHER 3. ToText prints 2 and 4 with no fraction,
    // while cost prints 3.33.
    EXPECT_EQ(found,
              (std::vector<std::string>{"WIDGET 2 1 2026-12-12 3.33 Widget; 'blue' \xC3\xA9",
                                        "OTHER 4 1 2026-12-12 3.33 Widget; 'blue' \xC3\xA9"}));
    // A reference with no match makes Find answer false. The fields then read empty rather than
    // keeping the last row found.
    ASSERT_TRUE(transactions->Set(sdo::field::kReference, "AI000009").ok());
    EXPECT_FALSE(Answer(transactions->Find()));
    EXPECT_EQ(transactions->Get(sdo::field::kStockCode)->ToText(), "");
}

// Two engines stand for two separate programs: A logs in as USER0 and B as USER1 on the same
// company folder.
TEST_P(StockPostTest, AFindsBPostsAPostsWithoutARefusal) {
    SdoEngine other_engine;
    Workspace& a = engine_.Workspaces().Add("MainSpace");
    Workspace& b = other_engine.Workspaces().Add("MainSpace");
    ASSERT_TRUE(a.Connect(folder_.string(), "USER0", ""));
    ASSERT_TRUE(b.Connect(folder_.string(), "USER1", ""));
    auto record = Made(a.CreateObjectAs<StockRecord>("StockRecord"));
    // A finds the WIDGET record while 5 are in stock.
    ASSERT_TRUE(record->Set(sdo::field::kStockCode, "WIDGET").ok() && Answer(record->Find(false)));
    // B posts 1 after A's find (stock 6). A then posts 2 on the same connection and is expected to
    // succeed (stock 8).
    ASSERT_TRUE(PostIn(b, "WIDGET", 1));
    EXPECT_TRUE(Done(PostIn(a, "WIDGET", 2)));
    // The record found before still edits, after another posting by B.
    ASSERT_TRUE(PostIn(b, "WIDGET", 1));
    // After B's second posting the stock is 9. Editing the record found at 5 and setting only the
    // sales price must leave 9, so Update does not write back the quantity A read.
    ASSERT_TRUE(record->Edit().ok());
    ASSERT_TRUE(record->Set(sdo::field::kSalesPrice, 4.5).ok());
    EXPECT_TRUE(Done(record->Update()));
    EXPECT_DOUBLE_EQ(InStock("WIDGET"), 9);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT sales_price FROM stock WHERE stock_code = 'WIDGET'"), 4.5);
}

// Sets the company's counter of adjustment-in numbers, as a number handed out last.
void SetCounter(const std::filesystem::path& folder, std::int64_t last) {
    auto db = OpenCompany(folder, Access::Write);
    ASSERT_TRUE(db.ok()) << db.error();
    ASSERT_TRUE((*db)->Exec("UPDATE setup SET last_adjustment_in = " + std::to_string(last)).ok());
}

// Posts one item without a REFERENCE, numbered by the rule given.
Status PostNumbered(Workspace& workspace, ReferenceNumbering numbering, std::string& taken) {
    auto post = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
    if (!post) return Error{"no posting"};
    // The item gets no REFERENCE, so the numbering supplies it during Update.
    post->NumberReferences(std::move(numbering));
    FieldSet& item = post->Items().Add();
    for (const Status& set : {post->Header().Set(sdo::field::kStockCode, "WIDGET"),
                              item.Set(sdo::field::kDate, Date{2026, 12, 13}),
                              item.Set(sdo::field::kType, 1), item.Set(sdo::field::kQuantity, 1)}) {
        if (!set) return set;
    }
    Status posted = post->Update();
    // TakenReference is read even when Update failed. The tests expect it empty in that case.
    taken = post->TakenReference();
    return posted;
}

// The company's counter alone decides the number: hand-made references of any shape are not
// read, the number wraps after 999999, and a refused posting leaves the counter where it was.
TEST_P(StockPostTest, NumberingMovesTheCompanysCounterWithThePostingAlone) {
    Workspace& workspace = Connected();
    // These hand-made references include AI999999, a seven-digit one and a lower-case one. None of
    // them moves the counter, so the first numbered posting is still N1.
    for (const char* reference : {"AI999999", "AI000007", "AI0000099", "ai000300"}) {
        ASSERT_TRUE(PostIn(workspace, "WIDGET", 1, [&](FieldSet& item) {
            (void)item.Set(sdo::field::kReference, reference);
        }));
    }
    // The callback receives the counter's next number and returns the reference text, here "N" and
    // the number with no padding.
    auto numbered = [](std::int64_t number) -> Result<std::string> {
        return "N" + std::to_string(number);
    };
    std::string taken;
    ASSERT_TRUE(Done(PostNumbered(workspace, {6, numbered}, taken)));
    EXPECT_EQ(taken, "N1");
    // From 999998 the next three numbers are 999999, then 1 and 2. The counter wraps to 1, not 0,
    // and ends at 2.
    SetCounter(folder_, 999998);
    std::vector<std::string> sequence;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Done(PostNumbered(workspace, {6, numbered}, taken)));
        sequence.push_back(taken);
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{"N999999", "N1", "N2"}));
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT last_adjustment_in FROM setup"), 2);

    // A numbering that fails refuses the posting with its reason and changes nothing.
    double before = Transactions();
    // A callback that returns an error refuses the posting with that same text. No row is written
    // and no number is used.
    Status refused_number = PostNumbered(
        workspace, {6, [](std::int64_t) -> Result<std::string> { return Error{"no store"}; }},
        taken);
    ASSERT_FALSE(refused_number);
    EXPECT_EQ(refused_number.error(), "no store");
    EXPECT_EQ(taken, "");
    EXPECT_DOUBLE_EQ(Transactions(), before);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT last_adjustment_in FROM setup"), 2);
    // So does a posting the company refuses after the number was taken.
    auto refused = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
    refused->NumberReferences({6, numbered});
    FieldSet& item = refused->Items().Add();
    ASSERT_TRUE(refused->Header().Set(sdo::field::kStockCode, "WIDGET").ok());
    ASSERT_TRUE(item.Set(sdo::field::kDate, Date{2026, 12, 13}).ok() &&
                item.Set(sdo::field::kType, 2).ok() && item.Set(sdo::field::kQuantity, 1e9).ok());
    EXPECT_FALSE(refused->Update());
    // The refused posting reports no reference, and its number goes back to the counter, so the
    // next posting takes N3, not N4.
    EXPECT_EQ(refused->TakenReference(), "");
    ASSERT_TRUE(PostNumbered(workspace, {6, numbered}, taken));
    EXPECT_EQ(taken, "N3");
}

// In a group every posting keeps to its own savepoint: a refused one leaves the others, and
// nothing reaches the company before the group commits, or at all when it is abandoned.
TEST_P(StockPostTest, AGroupCommitsItsPostingsAsOneAndARefusalAlone) {
    Workspace& workspace = Connected();
    auto numbered = [](std::int64_t number) -> Result<std::string> {
        return "G" + std::to_string(number);
    };
    // The && chain stops at the first failed step, so Update runs only when every field was set.
    // TakenReference is read either way.
    auto post = [&](double quantity, int type, std::string& taken) {
        auto posting = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
        posting->NumberReferences({6, numbered});
        FieldSet& item = posting->Items().Add();
        bool posted = posting->Header().Set(sdo::field::kStockCode, "WIDGET").ok() &&
                      item.Set(sdo::field::kDate, Date{2026, 12, 13}).ok() &&
                      item.Set(sdo::field::kType, type).ok() &&
                      item.Set(sdo::field::kQuantity, quantity).ok() && posting->Update();
        taken = posting->TakenReference();
        return posted;
    };
    const double before = Transactions();
    std::string taken;
    // Inside a group the postings wait for CommitGroup. The Transactions() query below still sees
    // the count from before.
    ASSERT_TRUE(workspace.BeginGroup());
    EXPECT_TRUE(post(2, 1, taken));
    EXPECT_EQ(taken, "G1");
    EXPECT_FALSE(post(1e9, 2, taken));  // below zero: refused alone
    EXPECT_TRUE(post(3, 1, taken));
    EXPECT_EQ(taken, "G2");                    // the refused one used no number
    EXPECT_DOUBLE_EQ(Transactions(), before);  // not before the commit
    // Committing makes both postings visible together: two more rows, and WIDGET goes from 5 to 5
    // + 2 + 3 = 10.
    ASSERT_TRUE(Done(workspace.CommitGroup()));
    EXPECT_DOUBLE_EQ(Transactions(), before + 2);
    EXPECT_DOUBLE_EQ(InStock("WIDGET"), 10);

    ASSERT_TRUE(workspace.BeginGroup());
    EXPECT_TRUE(post(4, 1, taken));
    // Abandoning drops the posting of 4 and the number it took. The counter stays 2, so the next
    // posting outside any group takes G3 again.
    workspace.AbandonGroup();
    EXPECT_DOUBLE_EQ(Transactions(), before + 2);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT last_adjustment_in FROM setup"), 2);
    EXPECT_TRUE(post(1, 1, taken));
    EXPECT_EQ(taken, "G3");
}

// A posting tells the stock it left, as the company then holds it, without being asked again;
// a refused one tells none.
TEST_P(StockPostTest, APostingTellsTheStockItLeft) {
    Workspace& workspace = Connected();
    auto post = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
    ASSERT_TRUE(post);
    // These items set no stock code of their own, so they take the header's "widget".
    auto add_item = [&](int type, double quantity) {
        FieldSet& item = post->Items().Add();
        return item.Set(sdo::field::kDate, Date{2026, 12, 13}).ok() &&
               item.Set(sdo::field::kType, type).ok() &&
               item.Set(sdo::field::kQuantity, quantity).ok() &&
               item.Set(sdo::field::kReference, "Q1").ok();
    };
    ASSERT_TRUE(post->Header().Set(sdo::field::kStockCode, "widget").ok());
    // One item in of 2.5 and one out of 0.1 in the same posting take WIDGET from 5 to 7.4.
    ASSERT_TRUE(add_item(kAdjustmentIn, 2.5) && add_item(kAdjustmentOut, 0.1));
    ASSERT_TRUE(Done(post->Update()));
    ASSERT_TRUE(post->QuantityAfter());
    // EXPECT_EQ compares exactly, so QuantityAfter must be the stored value itself, not a separate
    // sum. The next check against 7.4 allows for rounding.
    EXPECT_EQ(*post->QuantityAfter(), InStock("WIDGET"));
    EXPECT_DOUBLE_EQ(*post->QuantityAfter(), 7.4);

    auto refused = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->Header().Set(sdo::field::kStockCode, "WIDGET").ok());
    FieldSet& item = refused->Items().Add();
    ASSERT_TRUE(item.Set(sdo::field::kDate, Date{2026, 12, 13}).ok() &&
                item.Set(sdo::field::kType, kAdjustmentOut).ok() &&
                item.Set(sdo::field::kQuantity, 100).ok() &&
                item.Set(sdo::field::kReference, "Q2").ok());
    // Taking 100 out of 7.4 is refused, and QuantityAfter then stays empty.
    EXPECT_FALSE(refused->Update());
    EXPECT_FALSE(refused->QuantityAfter());
}

// Postings sent together reach a server in one commit, each numbered and priced; one that
// cannot go that way or is refused sends none of them, and nothing reaches the company.
TEST_P(StockPostTest, PostingsSentTogetherArePostedAllOrNone) {
    Workspace& workspace = Connected();
    struct Line {
        const char* code;
        double quantity;
        // A guarded line's product state must be read before it can be written. The third case
        // expects that to refuse the whole batch.
        bool guarded = false;  // a guard needs the product's answer first
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        bool posted;  // in one exchange
    };
    // Only a server company takes the first case in one exchange. On a local company every case is
    // expected to be refused and to change nothing.
    const bool server = OnServer();
    const Case cases[] = {
        {.name = "two products, one twice",
         .lines = {{.code = "WIDGET", .quantity = 2},
                   {.code = "other", .quantity = 1.5},
                   {.code = "WIDGET", .quantity = 3}},
         .posted = server},
        {.name = "an unknown product",
         .lines = {{.code = "WIDGET", .quantity = 2}, {.code = "NOSUCH", .quantity = 1}},
         .posted = false},
        {.name = "a guarded posting",
         .lines = {{.code = "WIDGET", .quantity = 2},
                   {.code = "OTHER", .quantity = 1, .guarded = true}},
         .posted = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double transactions = Transactions();
        const double widget = InStock("WIDGET"), other = InStock("OTHER");
        const double counter = QueryNumber("SELECT last_adjustment_in FROM setup");
        // posts owns each StockPost for the iteration, and together holds raw pointers into it for
        // UpdateTogether, so posts must outlive that call.
        std::vector<std::unique_ptr<StockPost>> posts;
        std::vector<StockPost*> together;
        for (const Line& line : c.lines) {
            auto post = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
            ASSERT_TRUE(post);
            // An empty callback together with ReferencesStartWith("T") gives T000001, T000002 and
            // T000003 in line order, as checked below.
            post->NumberReferences({6, {}});
            post->ReferencesStartWith("T");
            // Each posting asks for these two prices to be written to its product. The query at
            // the end checks OTHER's sales_price plus last_purchase_price equals 7.5 + 2.25.
            post->WritePrices({7.5, 2.25});
            if (line.guarded) {
                // The guard only returns an empty PriceWrite. Having a guard at all is what makes
                // the batch refused.
                post->GuardProduct(
                    [](const ProductState&) -> Result<PriceWrite> { return PriceWrite{}; });
            }
            FieldSet& item = post->Items().Add();
            ASSERT_TRUE(post->Header().Set(sdo::field::kStockCode, line.code).ok() &&
                        item.Set(sdo::field::kStockCode, line.code).ok() &&
                        item.Set(sdo::field::kDate, Date{2026, 12, 13}).ok() &&
                        item.Set(sdo::field::kType, 1).ok() &&
                        item.Set(sdo::field::kQuantity, line.quantity).ok() &&
                        item.Set(sdo::field::kDetails, "sent together").ok() &&
                        item.Set(sdo::field::kLot, "L-7").ok() &&
                        item.Set(sdo::field::kExpiry, Date{2027, 1, 31}).ok());
            together.push_back(post.get());
            posts.push_back(std::move(post));
        }
        EXPECT_EQ(Answer(StockPost::UpdateTogether(together)), c.posted);
        // On a refusal, the counts, WIDGET stock and counter read at the top of the iteration must
        // be unchanged.
        if (!c.posted) {
            EXPECT_DOUBLE_EQ(Transactions(), transactions);
            EXPECT_DOUBLE_EQ(InStock("WIDGET"), widget);
            EXPECT_DOUBLE_EQ(QueryNumber("SELECT last_adjustment_in FROM setup"), counter);
            // The connection is still of use after a refused exchange.
            EXPECT_TRUE(Done(PostIn(workspace, "WIDGET", 1)));
            continue;
        }
        // Three rows: WIDGET gains 2 + 3 = 5 and OTHER gains 1.5.
        EXPECT_DOUBLE_EQ(Transactions(), transactions + 3);
        EXPECT_DOUBLE_EQ(InStock("WIDGET"), widget + 5);
        EXPECT_DOUBLE_EQ(InStock("OTHER"), other + 1.5);
        std::vector<std::string> references;
        for (StockPost* post : together) {
            references.push_back(post->TakenReference());
            // Each posting holds one item, so it reports exactly one posted id.
            ASSERT_EQ(post->PostedIds().size(), 1u);
        }
        EXPECT_EQ(references, (std::vector<std::string>{"T000001", "T000002", "T000003"}));
        // The row keeps details, lot and expiry as set. Its sales_price is NULL because no item
        // price was set, and prior_sales_price is 0, OTHER's price before this batch wrote 7.5.
        EXPECT_DOUBLE_EQ(
            QueryNumber("SELECT count(*) FROM stock_tran WHERE stock_code = 'OTHER' AND"
                        " reference = 'T000002' AND details = 'sent together' AND sales_price"
                        " IS NULL AND prior_sales_price = 0 AND lot = 'L-7' AND"
                        " expiry = '2027-01-31'"),
            1);
        EXPECT_DOUBLE_EQ(QueryNumber("SELECT sales_price + last_purchase_price FROM stock"
                                     " WHERE stock_code = 'OTHER'"),
                         7.5 + 2.25);
    }
}

TEST_P(StockPostTest, ConcurrentProcessesLoseNoPosting) {
    // 4 workers each make 250 postings of 1 to 4 WIDGET. That gives 1000 rows and a stock of 5 +
    // 250 × 10 = 2505.
    constexpr int kWorkers = 4;
    constexpr int kPostings = 250;
    std::vector<pid_t> children;
    for (int worker = 0; worker < kWorkers; ++worker) {
        // The lambda's return value is the child's status read back by WaitChild: 0 means every
        // posting went through.
        children.push_back(ovrin::testing::StartChild([this, worker] {
            // Each child builds its own engine rather than using the fixture's engine_.
            SdoEngine engine;
            Workspace& workspace = engine.Workspaces().Add("MainSpace");
            int failures = 0;
            for (int i = 0; i < kPostings; ++i) {
                // One connection per posting, as the program makes them.
                if (!workspace.Connect(folder_.string(), "USER" + std::to_string(worker), "")) {
                    return 10;
                }
                if (!PostIn(workspace, "WIDGET", 1 + worker)) ++failures;
                // Disconnecting after each posting makes every posting open a fresh connection
                // while the other workers write.
                workspace.Disconnect();
            }
            return failures == 0 ? 0 : 11;
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(ovrin::testing::WaitChild(child), 0);
    EXPECT_DOUBLE_EQ(Transactions(), kWorkers * kPostings);
    EXPECT_DOUBLE_EQ(InStock("WIDGET"), 5 + kPostings * (1 + 2 + 3 + 4));
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT sum(quantity) FROM stock_tran"),
                     kPostings * (1 + 2 + 3 + 4));
}

TEST_P(StockPostTest, KilledPosterLeavesStockAndTransactionsInAgreement) {
    // A fixed seed makes the kill moments repeat from run to run.
    std::mt19937 random(2026);
    for (int round = 0; round < 15; ++round) {
        int posted[2];
        // The child writes one byte into this pipe once its first posting has gone through. The
        // parent waits for it before starting the kill timer.
        ASSERT_EQ(pipe(posted), 0);
        pid_t child = ovrin::testing::StartChild([this, &posted] {
            SdoEngine engine;
            Workspace& workspace = engine.Workspaces().Add("MainSpace");
            // The child loops until killed, so any return from it is a failure code.
            for (bool first = true;; first = false) {
                if (!ConnectOnceFree(workspace, "MANAGER")) return 10;
                if (!PostIn(workspace, "WIDGET", 1)) return 11;
                workspace.Disconnect();
                if (first) (void)!write(posted[1], "p", 1);
            }
        });
        // Kill it at a random moment once it is posting steadily.
        close(posted[1]);
        char byte = 0;
        ASSERT_EQ(read(posted[0], &byte, 1), 1) << "the poster failed before its first posting";
        close(posted[0]);
        // random() % 40000 microseconds gives a wait from 0 to just under 40 ms, so the kill lands
        // at varied points of a posting.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(child, SIGKILL);
        // A child stopped by the signal is reported as -1. Any other value means it returned by
        // itself.
        EXPECT_EQ(ovrin::testing::WaitChild(child), -1) << "the poster stopped by itself";

        if (!OnServer()) {
            auto db = Inspect();
            auto check = db->Prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check.ok() && check->Step().ok());
            EXPECT_EQ(check->ColumnText(0), "ok");
        }
        // Every posting adds 1 and one row, so after any kill the stock must be 5 plus the row
        // count: no half-applied posting.
        EXPECT_DOUBLE_EQ(InStock("WIDGET"), 5 + Transactions());
    }
    EXPECT_GT(Transactions(), 0);
    // The killed posters held the user name; none of them keeps it.
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    // Every killed poster was logged in as MANAGER. A single free login must still be possible,
    // followed by a posting.
    ASSERT_TRUE(ConnectOnceFree(workspace, "MANAGER"));
    EXPECT_TRUE(PostIn(workspace, "WIDGET", 1));
}

// Instantiates every TEST_P of StockPostTest, including those in the namespace block below, which
// reopens the same unnamed namespace.
OVRIN_ON_BOTH_BACKENDS(StockPostTest);

}  // namespace
}  // namespace ovrin::sdo

namespace ovrin::sdo {
namespace {

// The guard sees the product inside the posting's transaction; its prices go with the posting
// or, when it refuses, nothing does. Every item keeps the prices the product held before it.
TEST_P(StockPostTest, GuardedPricesAndThePriorPricesGoWithThePosting) {
    // The immediately called lambda builds a product with 4 in stock, sales price 9 and last
    // purchase price 4.
    ASSERT_TRUE(AddProducts(folder_, {[] {
                                ProductRow priced;
                                priced.stock_code = "PRICED";
                                priced.qty_in_stock = 4;
                                priced.sales_price = 9;
                                priced.last_purchase_price = 4;
                                return priced;
                            }()})
                    .ok());
    Workspace& workspace = Connected();
    // Each call posts 1 out of PRICED under the given guard. The item carries its own sales price
    // of 11.5.
    auto post_out = [&](const ProductGuard& guard) {
        auto post = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
        post->GuardProduct(guard);
        EXPECT_TRUE(post->Header().Set(sdo::field::kStockCode, "PRICED").ok());
        FieldSet& item = post->Items().Add();
        EXPECT_TRUE(item.Set(sdo::field::kDate, Date{2026, 12, 12}).ok() &&
                    item.Set(sdo::field::kType, 2).ok() &&
                    item.Set(sdo::field::kQuantity, 1).ok() &&
                    item.Set(sdo::field::kReference, "X1").ok() &&
                    item.Set(sdo::field::kSalesPrice, 11.5).ok());
        return post->Update();
    };
    ProductState seen;
    // The guard records the state it was shown and refuses. Update's error is then the guard's
    // text.
    Status refused = post_out([&](const ProductState& now) -> Result<PriceWrite> {
        seen = now;
        return Error{"not today"};
    });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "not today");
    // The guard saw the product as it stood before the posting: 4, 9 and 4.
    EXPECT_DOUBLE_EQ(seen.qty_in_stock, 4);
    EXPECT_DOUBLE_EQ(seen.sales_price, 9);
    EXPECT_DOUBLE_EQ(seen.last_purchase_price, 4);
    EXPECT_DOUBLE_EQ(Transactions(), 0);

    EXPECT_TRUE(Done(post_out([](const ProductState&) -> Result<PriceWrite> {
        return PriceWrite{std::nullopt, 2.5};  // the last purchase price only
    })));
    // The out posting took stock from 4 to 3. The PriceWrite left the sales price at 9 and set the
    // last purchase price to 2.5.
    EXPECT_DOUBLE_EQ(InStock("PRICED"), 3);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT sales_price FROM stock WHERE stock_code='PRICED'"), 9);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT last_purchase_price FROM stock WHERE stock_code='PRICED'"),
                     2.5);
    // The single row keeps the item's 11.5 and the prices from before the guard wrote: 9 and 4.
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT sales_price FROM stock_tran"), 11.5);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT prior_sales_price FROM stock_tran"), 9);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT prior_last_purchase_price FROM stock_tran"), 4);

    // Without a guard nothing but the stock moves, and an item without a sales price has none.
    ASSERT_TRUE(PostIn(workspace, "PRICED", 1));
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT last_purchase_price FROM stock WHERE stock_code='PRICED'"),
                     2.5);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT count(*) FROM stock_tran WHERE sales_price IS NULL"), 1);
    EXPECT_DOUBLE_EQ(
        QueryNumber("SELECT prior_last_purchase_price FROM stock_tran ORDER BY id DESC"), 2.5);
}

TEST_P(StockPostTest, TransactionsAreFoundByDateWithWhoPostedThemAndTheirPrices) {
    Workspace& workspace = Connected();
    ASSERT_TRUE(PostIn(workspace, "WIDGET", 2, [](FieldSet& item) {
        ASSERT_TRUE(item.Set(sdo::field::kSalesPrice, 7).ok());
    }));
    ASSERT_TRUE(PostIn(workspace, "OTHER", 3, [](FieldSet& item) {
        ASSERT_TRUE(item.Set(sdo::field::kDate, Date{2026, 12, 11}).ok());
    }));
    ASSERT_TRUE(PostIn(workspace, "OTHER", 4));
    auto transactions = Made(workspace.CreateObjectAs<StockTran>("StockTran"));
    // A date given as text is refused, but a Date value is kept and reads back as the key even
    // before Find runs.
    EXPECT_FALSE(transactions->Set(sdo::field::kDate, "yesterday").ok());
    ASSERT_TRUE(transactions->Set(sdo::field::kDate, Date{2026, 12, 12}).ok());
    EXPECT_EQ(transactions->Get(sdo::field::kDate)->ToText(),
              "2026-12-12");  // the key, before Find
    std::vector<std::string> found;
    for (bool more = Answer(transactions->Find()); more; more = Answer(transactions->FindNext())) {
        // PostedAt prints as 20 characters of text.
        std::string stamp = transactions->Get(sdo::field::kPostedAt)->ToText();
        EXPECT_EQ(stamp.size(), 20u) << stamp;
        found.push_back(transactions->Get(sdo::field::kStockCode)->ToText() + " " +
                        transactions->Get(sdo::field::kQuantity)->ToText() + " " +
                        transactions->Get(sdo::field::kUserName)->ToText() + " [" +
                        transactions->Get(sdo::field::kSalesPrice)->ToText() + "] " +
                        transactions->Get(sdo::field::kPriorLastPurchasePrice)->ToText());
    }
    // OTHER 3 was dated a day earlier, so it is not found. The second row has no sales price, so
    // its brackets are empty. Prior purchase prices are 0 because neither product had one.
    EXPECT_EQ(found, (std::vector<std::string>{"WIDGET 2 MANAGER [7] 0", "OTHER 4 MANAGER [] 0"}));
    // No postings carry this earlier date, so Find answers false.
    ASSERT_TRUE(transactions->Set(sdo::field::kDate, Date{2026, 12, 10}).ok());
    EXPECT_FALSE(Answer(transactions->Find()));
}

// A company written by the build before keeps its transactions and gains the new columns the
// first time it is opened for work; reading it only changes nothing.
TEST_P(StockPostTest, ACompanyOfTheLayoutBeforeIsUpgradedOnItsFirstConnection) {
    if (OnServer()) GTEST_SKIP() << "a server company's layouts have a test of their own";
    ASSERT_TRUE(PostIn(Connected(), "WIDGET", 2));
    // The workspace is disconnected before the setup file is changed directly.
    Connected().Disconnect();
    {
        // The setup file is opened directly with SQLite, bypassing the company's own open.
        auto db = db::sqlite::Connection::Open(SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        // This drops the indexes, table and columns added since layout 2 and marks the file as
        // layout 2.
        ASSERT_TRUE(db->Exec("DROP INDEX stock_tran_date; DROP INDEX stock_tran_posting_key;"
                             " DROP TABLE barcode; ALTER TABLE setup DROP COLUMN price_rule;"
                             " ALTER TABLE stock_tran DROP COLUMN lot;"
                             " ALTER TABLE stock_tran DROP COLUMN expiry;"
                             " ALTER TABLE stock_tran DROP COLUMN total_cost;"
                             " ALTER TABLE stock_tran DROP COLUMN posting_key;"
                             " ALTER TABLE stock_tran DROP COLUMN reversed_by;"
                             " ALTER TABLE setup DROP COLUMN last_adjustment_in;"
                             " ALTER TABLE stock_tran DROP COLUMN sales_price;"
                             " ALTER TABLE stock_tran DROP COLUMN prior_sales_price;"
                             " ALTER TABLE stock_tran DROP COLUMN prior_last_purchase_price;"
                             " PRAGMA user_version=2")
                        .ok());
    }
    // Only reading the summary must leave the file at layout 2.
    ASSERT_TRUE(ReadCompanySummary(folder_).ok());
    EXPECT_DOUBLE_EQ(QueryNumber("PRAGMA user_version"), 2);
    Workspace& workspace = Connected();
    // Connecting for work upgrades the file to kCompanySchemaVersion.
    EXPECT_DOUBLE_EQ(QueryNumber("PRAGMA user_version"), kCompanySchemaVersion);
    // The one old row gets NULL for the re-added prior_sales_price, while its quantity is kept.
    // StockTran reports that field as empty.
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT count(*) FROM stock_tran WHERE prior_sales_price IS NULL"),
                     1);
    auto transactions = Made(workspace.CreateObjectAs<StockTran>("StockTran"));
    ASSERT_TRUE(transactions->Set(sdo::field::kDate, Date{2026, 12, 12}).ok());
    ASSERT_TRUE(Answer(transactions->Find()));
    EXPECT_TRUE(transactions->Get(sdo::field::kPriorSalesPrice)->IsEmpty());
    EXPECT_EQ(transactions->Get(sdo::field::kQuantity)->ToText(), "2");
}

// A company of the layout before takes its counter from the AI number it recorded last, not the
// highest (numbers wrap), and knows which adjustment in each older reversal reversed: the latest
// one of its reference and product before it.
TEST_P(StockPostTest, AnOlderCompanyCountsOnFromItsLastNumberAndKnowsItsReversals) {
    Workspace& workspace = Connected();
    auto in = [&](const char* code, const char* reference) {
        return PostIn(workspace, code, 1,
                      [&](FieldSet& item) { (void)item.Set(sdo::field::kReference, reference); });
    };
    auto reversal_of = [&](const char* code, const char* reference) {
        return PostIn(workspace, code, 1, [&](FieldSet& item) {
            (void)item.Set(sdo::field::kType, 2);
            (void)item.Set(sdo::field::kReference, reference);
            (void)item.Set(sdo::field::kDetails, std::string("Reversal of ") + reference);
        });
    };
    // Rows 1 to 7 in order: AI999998 WIDGET, AI999999 OTHER, AI000001 WIDGET twice, a reversal of
    // AI000001 on WIDGET, AI000001 OTHER, and HAND01 WIDGET.
    ASSERT_TRUE(in("WIDGET", "AI999998") && in("OTHER", "AI999999") && in("WIDGET", "AI000001") &&
                in("WIDGET", "AI000001") && reversal_of("WIDGET", "AI000001") &&
                in("OTHER", "AI000001") && in("WIDGET", "HAND01"));
    workspace.Disconnect();
    {
        auto db = OpenCompany(folder_, Access::Write);
        ASSERT_TRUE(db.ok()) << db.error();
        // The server and local branches bring the company back to layout 3 in each backend's
        // syntax. The server drops several columns in one ALTER and records the version in
        // company_schema; the local file takes one DROP per statement and sets user_version.
        ASSERT_TRUE((*db)
                        ->Exec(OnServer()
                                   ? "DROP TABLE barcode; ALTER TABLE stock_tran DROP COLUMN"
                                     " lot, DROP COLUMN expiry; ALTER TABLE setup DROP COLUMN"
                                     " price_rule;"
                                     " DROP INDEX stock_tran_posting_key; ALTER TABLE stock_tran"
                                     " DROP COLUMN total_cost, DROP COLUMN posting_key, DROP"
                                     " COLUMN reversed_by; ALTER TABLE setup DROP COLUMN"
                                     " last_adjustment_in; UPDATE company_schema SET version = 3"
                                   : "DROP TABLE barcode; ALTER TABLE stock_tran DROP COLUMN"
                                     " lot; ALTER TABLE stock_tran DROP COLUMN expiry;"
                                     " ALTER TABLE setup DROP COLUMN price_rule;"
                                     " DROP INDEX stock_tran_posting_key; ALTER TABLE stock_tran"
                                     " DROP COLUMN total_cost; ALTER TABLE stock_tran DROP"
                                     " COLUMN posting_key; ALTER TABLE stock_tran DROP COLUMN"
                                     " reversed_by; ALTER TABLE setup DROP COLUMN"
                                     " last_adjustment_in; PRAGMA user_version=3")
                        .ok());
    }
    Workspace& upgraded = Connected();
    // The counter becomes 1, from AI000001 on row 6, the last AI reference recorded. It is not
    // 999999, the highest, and HAND01 is not counted.
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT last_adjustment_in FROM setup"), 1);
    // Rows 3 and 4 share AI000001 for WIDGET: the reversal after them reversed row 4 only.
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT count(*) FROM stock_tran WHERE reversed_by IS NOT NULL"),
                     1);
    // Row 4 is the latest AI000001 for WIDGET before the reversal on row 5, so only row 4 is
    // marked as reversed by 5.
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT id FROM stock_tran WHERE reversed_by IS NOT NULL"), 4);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT reversed_by FROM stock_tran WHERE id = 4"), 5);
    std::string taken;
    ASSERT_TRUE(PostNumbered(
        upgraded,
        {6,
         [](std::int64_t number) -> Result<std::string> { return "AI" + std::to_string(number); }},
        taken));
    // This callback adds no padding, so the number after the recovered counter of 1 reads AI2.
    EXPECT_EQ(taken, "AI2");
}

// Stored quantities are sums of doubles: taking the stock to exactly zero at the company's
// places is allowed even when the sum ends a hair under; a real shortfall is still refused.
TEST_P(StockPostTest, TakingTheStockToZeroIsNotRefusedForAHairBelow) {
    Workspace& workspace = Connected();
    auto out = [&](double quantity) {
        return PostIn(workspace, "WIDGET", quantity,
                      [](FieldSet& item) { ASSERT_TRUE(item.Set(sdo::field::kType, 2).ok()); });
    };
    {
        // Change access is enough to set the stored quantity directly.
        auto db = OpenCompany(folder_, Access::Change);
        ASSERT_TRUE(db.ok()) << db.error();
        // 2.9999999999999996 sits a hair under 3, as a sum of doubles can end.
        ASSERT_TRUE(db.value()->Exec("UPDATE stock SET qty_in_stock = 2.9999999999999996").ok());
    }
    // Taking 3.01 is a real shortfall of about 0.01. It is refused, and the message mentions
    // "below zero".
    Status short_of_stock = out(3.01);
    ASSERT_FALSE(short_of_stock);
    EXPECT_NE(short_of_stock.error().find("below zero"), std::string::npos);
    // Taking exactly 3 is allowed. The stock ends within 1e-9 of zero rather than at exactly zero.
    EXPECT_TRUE(Done(out(3)));
    EXPECT_NEAR(InStock("WIDGET"), 0, 1e-9);
}

}  // namespace
}  // namespace ovrin::sdo
