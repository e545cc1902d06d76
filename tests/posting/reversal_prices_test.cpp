// A reversal leaves each price as it would be had the line never been posted: a later line that
// still stands keeps the price it set; otherwise the price goes back to the one before the line,
// past earlier lines reversed since. On a company file and on a server.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/sdo/company_store.h"
#include "posting/adjustment_in.h"
#include "posting/adjustment_reversal.h"
#include "test_support/library_fixture.h"
#include "test_support/pg_test_server.h"

namespace ovrin {
namespace {

// One step of a product's day: a line posted (named by a letter, in the order posted), a line
// reversed, or the prices changed outside this program.
struct Step {
    // The letter keys the posted map and the {X} marks; it is 0 for an outside step.
    char line = 0;
    // Passed to PostAdjustmentIn as the line's cost; it is unused for reversals.
    double cost = 0;
    std::optional<double> sale = {};  // none: the line leaves the sales price alone
    // When set, the step reverses the line already posted under this letter.
    bool reverse = false;
    // Only ChangeOutside reads this; it takes the place of posting or reversing for the step.
    const char* outside = nullptr;  // SQL on the product, "?" standing for its code
};
// The designated initializers leave reverse false and outside null.
Step Post(char line, double cost, std::optional<double> sale) {
    return {.line = line, .cost = cost, .sale = sale};
}
// The cost and sale are left at their defaults; the reversal looks the line up by its transaction
// id.
Step Reverse(char line) {
    return {.line = line, .reverse = true};
}
Step Outside(const char* sql) {
    return {.outside = sql};
}

// put_back and left are compared with the reversal's lists in order and word for word, once the
// marks are replaced.
struct Case {
    const char* why;
    std::vector<Step> steps;  // the last reverses the line looked at
    double cost_after, sale_after;
    std::vector<std::string> put_back = {};  // "{B}" stands for line B's reference
    std::vector<std::string> left = {};
};

// The bool parameter chooses the backend: false is a company file, and true is a fresh database on
// the test server.
class ReversalPricesTest : public ovrin::testing::LibraryCompanyTest,
                           public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        sdo::CompanyDefinition definition;
        definition.name = "Prices Ltd";
        if (GetParam()) {
            Result<std::string> database = ovrin::testing::FreshTestDatabase();
            // The server run is skipped, not failed, when no test server is available.
            OVRIN_SKIP_WITHOUT_SERVER(database);
            definition.server = database.value();
        }
        // A product of its own for each case: the history a reversal reads is the product's.
        std::vector<sdo::ProductRow> products;
        // KEY1 to KEY16 all start at 10 in stock, cost 33.48 and sale 50, which is the baseline
        // the cases return to. There are more than the thirteen cases need, and each case takes
        // the next code in turn.
        for (int i = 1; i <= 16; ++i) {
            sdo::ProductRow product;
            product.stock_code = "KEY" + std::to_string(i);
            product.description = "Key blank";
            product.qty_in_stock = 10;
            product.last_purchase_price = 33.48;
            product.sales_price = 50;
            products.push_back(product);
        }
        MakeCompany(definition, products);
    }

    // Opens a new connection on each call; on failure it records a test failure and returns null.
    std::unique_ptr<db::Database> Company(sdo::Access access) {
        auto db = sdo::OpenCompany(folder_, access);
        EXPECT_TRUE(db.ok()) << db.error();
        return db ? std::move(db.value()) : nullptr;
    }
    // Returns -1 when the connection, the query or the row fails. No case expects -1, so such a
    // failure shows up as a price mismatch.
    double Price(const std::string& column, const std::string& code) {
        auto db = Company(sdo::Access::Read);
        if (!db) return -1;
        Result<db::Statement> query = db->Prepare("SELECT " + column + " FROM stock WHERE " +
                                                  db->dialect().SameName("stock_code", 1));
        EXPECT_TRUE(query.ok());
        if (!query) return -1;
        query->Bind(1, code);
        Result<bool> row = query->Step();
        return row && row.value() ? query->ColumnDouble(0) : -1;
    }
    // Only the first '?' is replaced, with the code in single quotes. The write runs on its own
    // connection, apart from the library's.
    void ChangeOutside(std::string sql, const std::string& code) {
        sql.replace(sql.find('?'), 1, "'" + code + "'");
        auto db = Company(sdo::Access::Write);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(sql).ok()) << sql;
    }

    // The transaction id is what ReverseAdjustment is given; the reference is what the expected
    // texts name.
    struct Posted {
        std::int64_t transaction_id = 0;
        std::string reference;
    };

    // Runs the steps on the product; the outcome of the last, a reversal.
    AdjustmentReversal Run(const std::vector<Step>& steps, const std::string& code,
                           std::map<char, Posted>& posted) {
        // A default value, returned unchanged if no step reverses. Each posting or reversal
        // connects and disconnects around itself, so each one reads the company afresh.
        AdjustmentReversal last;
        for (const Step& step : steps) {
            if (step.outside) {
                ChangeOutside(step.outside, code);
                continue;
            }
            EXPECT_TRUE(library_.Connect());
            const PostingContext context = PostingContextOf(library_.values, library_.store);
            if (step.reverse) {
                // The quantity "4.00" matches the 4 units every posted line takes in.
                last = ReverseAdjustment(context, {posted[step.line].transaction_id, code, "4.00"});
                EXPECT_TRUE(last) << step.line << ": " << last.reason;
            } else {
                AdjustmentOptions options;
                // With no sale price the flag is false, and the 0 passed as the sale price does
                // not set it.
                options.set_sales_price = step.sale.has_value();
                AdjustmentPosting line =
                    PostAdjustmentIn(context, code, 4, step.cost, step.sale.value_or(0), options);
                EXPECT_TRUE(line) << line.reason << line.refusal;
                posted[step.line] = {line.transaction_id, line.reference};
            }
            library_.Disconnect();
        }
        return last;
    }
};

// "{B}" in a text becomes line B's reference.
std::string WithReferences(std::string text, const std::map<char, std::string>& references) {
    // For each letter, every occurrence of its mark is replaced before the next letter is done.
    for (const auto& [line, reference] : references) {
        const std::string mark = std::string("{") + line + "}";
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), reference);
    }
    return text;
}

// Worked: in the case where A and B are posted and then B and A are reversed, B is already undone,
// so reversing A goes back past it to 33.48 and 50. In the last case the sale price set outside to
// 65 after B's reversal is left as it is, while the cost returns to 33.48.
TEST_P(ReversalPricesTest, EachPriceIsWhatItWouldBeHadTheLineNeverBeenPosted) {
    const std::string cost = "the last purchase price";
    const std::string sale = "the sales price";
    const Case cases[] = {
        {.why = "the only line",
         .steps = {Post('A', 5, 60), Reverse('A')},
         .cost_after = 33.48,
         .sale_after = 50,
         .put_back = {cost + " to 33.48", sale + " to 50.00"}},
        {.why = "the newest, an older line at the same prices",
         .steps = {Post('A', 5, 60), Post('B', 5, 60), Reverse('B')},
         .cost_after = 5,
         .sale_after = 60},
        {.why = "the newest, an older line at other prices",
         .steps = {Post('A', 5, 60), Post('B', 7, 70), Reverse('B')},
         .cost_after = 5,
         .sale_after = 60,
         .put_back = {cost + " to 5.00", sale + " to 60.00"}},
        {.why = "an older line, a later one at the same prices",
         .steps = {Post('A', 5, 60), Post('B', 5, 60), Reverse('A')},
         .cost_after = 5,
         .sale_after = 60,
         .left = {cost + " ({B} set it since)", sale + " ({B} set it since)"}},
        {.why = "an older line, a later one at other prices",
         .steps = {Post('A', 5, 60), Post('B', 7, 70), Reverse('A')},
         .cost_after = 7,
         .sale_after = 70,
         .left = {cost + " ({B} set it since)", sale + " ({B} set it since)"}},
        {.why = "the oldest of three, the two later ones standing: the newest holds them",
         .steps = {Post('A', 5, 60), Post('B', 7, 70), Post('C', 9, 90), Reverse('A')},
         .cost_after = 9,
         .sale_after = 90,
         .left = {cost + " ({C} set it since)", sale + " ({C} set it since)"}},
        {.why = "an older line, a later one that set only the cost",
         .steps = {Post('A', 5, 60), Post('B', 7, std::nullopt), Reverse('A')},
         .cost_after = 7,
         .sale_after = 50,
         .put_back = {sale + " to 50.00"},
         .left = {cost + " ({B} set it since)"}},
        {.why = "an older line, the later one reversed before",
         .steps = {Post('A', 5, 60), Post('B', 7, 70), Reverse('B'), Reverse('A')},
         .cost_after = 33.48,
         .sale_after = 50,
         .put_back = {cost + " to 33.48", sale + " to 50.00"}},
        {.why = "the newest, the older one reversed before it",
         .steps = {Post('A', 5, 60), Post('B', 7, 70), Reverse('A'), Reverse('B')},
         .cost_after = 33.48,
         .sale_after = 50,
         .put_back = {cost + " to 33.48", sale + " to 50.00"}},
        {.why = "the newest of three, the middle one reversed before",
         .steps = {Post('A', 5, 60), Post('B', 7, 70), Post('C', 9, 90), Reverse('B'),
                   Reverse('C')},
         .cost_after = 5,
         .sale_after = 60,
         .put_back = {cost + " to 5.00", sale + " to 60.00"}},
        {.why = "the middle of three, the newest still standing",
         .steps = {Post('A', 5, 60), Post('B', 7, 70), Post('C', 9, 90), Reverse('B')},
         .cost_after = 9,
         .sale_after = 90,
         .left = {cost + " ({C} set it since)", sale + " ({C} set it since)"}},
        {.why = "an older line reversed before this one was posted, its price set again outside",
         .steps = {Post('A', 5, 60), Reverse('A'),
                   Outside("UPDATE stock SET last_purchase_price = 5 WHERE stock_code = ?"),
                   Post('B', 7, 70), Reverse('B')},
         .cost_after = 5,
         .sale_after = 50,
         .put_back = {cost + " to 5.00", sale + " to 50.00"}},
        {.why = "no later line, a price changed outside since",
         .steps = {Post('A', 5, 60), Post('B', 7, 70), Reverse('B'),
                   Outside("UPDATE stock SET sales_price = 65 WHERE stock_code = ?"), Reverse('A')},
         .cost_after = 33.48,
         .sale_after = 65,
         .put_back = {cost + " to 33.48"},
         .left = {sale + " (it was changed after the line: 65.00)"}},
    };
    // Gives each case its own product, since the reversal reads the product's whole history.
    int product = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string code = "KEY" + std::to_string(++product);
        std::map<char, Posted> posted;
        AdjustmentReversal reversal = Run(c.steps, code, posted);
        // A failed reversal stops the remaining cases rather than comparing lists from an empty
        // outcome.
        ASSERT_TRUE(reversal) << reversal.reason;
        std::map<char, std::string> references;
        for (const auto& [line, row] : posted)
            references[line] = row.reference;
        std::vector<std::string> put_back, left;
        for (const std::string& text : c.put_back)
            put_back.push_back(WithReferences(text, references));
        for (const std::string& text : c.left)
            left.push_back(WithReferences(text, references));
        EXPECT_EQ(reversal.prices.put_back, put_back);
        EXPECT_EQ(reversal.prices.left, left);
        EXPECT_DOUBLE_EQ(Price("last_purchase_price", code), c.cost_after);
        EXPECT_DOUBLE_EQ(Price("sales_price", code), c.sale_after);
        // Each posted letter adds 4 and each reversal takes 4 away. For the case with three lines
        // posted and two reversed, that is 10 + 12 - 8 = 14.
        EXPECT_DOUBLE_EQ(Price("qty_in_stock", code),
                         10 + 4.0 * static_cast<double>(posted.size()) -
                             4.0 * static_cast<double>(std::count_if(
                                       c.steps.begin(), c.steps.end(),
                                       [](const Step& step) { return step.reverse; })));
    }
}

// Names each run File or Server, so a failure shows which backend it came from.
INSTANTIATE_TEST_SUITE_P(Backends, ReversalPricesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Server" : "File";
                         });

}  // namespace
}  // namespace ovrin
