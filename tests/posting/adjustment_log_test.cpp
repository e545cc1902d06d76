/*
 * Checks the log of adjustments: how its lines are written as CSV, how the file is saved, how
 * totals and time stamps are formatted, and how today's lines are read back from the company. The
 * CSV tests build LoggedAdjustment values directly through the Line helper. The TodaysLogTest
 * fixture instead posts real adjustments, reverses one, and reads them with TodaysAdjustments
 * between Connect and Disconnect. A total is the exact decimal product rounded once at the
 * company's unit places, and a reversal is written as a row of its own, so the file's figures
 * match the company.
 */
#include "posting/adjustment_log.h"

#include <gtest/gtest.h>

#include <map>

#include <filesystem>

#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/csv.h"
#include "posting/adjustment_in.h"
#include "posting/adjustment_reversal.h"
#include "test_support/library_fixture.h"

namespace ovrin {
namespace {

// A line of W1 posted at 09:15 by MANAGER at a sale price of 4.00.
LoggedAdjustment Line(const char* reference, const char* description, const char* quantity,
                      const char* total, const char* unit_cost, const char* company) {
    LoggedAdjustment line;
    line.posted_at = "2026-12-13 09:15:00";
    line.reference = reference;
    line.stock_code = "W1";
    line.description = description;
    // The product joins code and description with " - ", the same shape a listed product's text
    // takes.
    line.product = std::string("W1 - ") + description;
    line.quantity = quantity;
    line.total_cost = total;
    line.unit_cost = unit_cost;
    line.sale_price = "4.00";
    line.user = "MANAGER";
    line.company = company;
    return line;
}

// A field is quoted only when it holds a comma, a double quote, a carriage return or a line feed,
// and any inner quotes are doubled. UTF-8 passes through as it is and an empty field stays empty.
// Lines end in CRLF, and the empty lot and expiry leave two trailing commas.
TEST(AdjustmentLogCsvTest, FieldsAreQuotedOnlyWhereTheyMustBe) {
    struct Case {
        const char* description;
        const char* written;
    };
    const Case cases[] = {
        {"Plain", "Plain"},
        {"Bolt, hex", "\"Bolt, hex\""},
        {"12\" rule", "\"12\"\" rule\""},
        {"Caf\xC3\xA9 cr\xC3\xA8me", "Caf\xC3\xA9 cr\xC3\xA8me"},  // UTF-8 as it is
        {"two\r\nlines", "\"two\r\nlines\""},
        {"line\nfeed", "\"line\nfeed\""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        LoggedAdjustment line =
            Line("AI000001", c.description, "2.00", "7.00", "3.50", "Acme, Ltd");
        std::string csv = AdjustmentLogCsv({line});
        EXPECT_EQ(csv,
                  "Date and time,Reference,Stock code,Description,Quantity,Total cost,Unit cost,"
                  "Sale price,User,Company,Lot,Expiry\r\n2026-12-13 09:15:00,AI000001,W1," +
                      std::string(c.written) + ",2.00,7.00,3.50,4.00,MANAGER,\"Acme, Ltd\",,\r\n");
        // A reader of RFC 4180 gets every field back as it was.
        Result<std::vector<sdo::CsvRecord>> read = sdo::ParseCsv(csv);
        ASSERT_TRUE(read.ok()) << read.error();
        // Parsing back gives the header and one record, with the description at index 3 and the
        // company at index 9.
        ASSERT_EQ(read->size(), 2u);
        EXPECT_EQ(read->at(1).fields.at(3), c.description);
        EXPECT_EQ(read->at(1).fields.at(9), "Acme, Ltd");
    }
    // With no lines, the file is the header alone.
    EXPECT_EQ(AdjustmentLogCsv({}),
              "Date and time,Reference,Stock code,Description,Quantity,Total cost,Unit cost,"
              "Sale price,User,Company,Lot,Expiry\r\n");
}

// The file's figures add up to what the company holds: a reversal is a row of its own.
TEST(AdjustmentLogCsvTest, AReversedLineIsFollowedByItsReversal) {
    // The unreversed copy is taken before the lot and expiry are set, so it writes those columns
    // empty. The reversed line is written as its reversal row first, then its original row. The
    // reversal row carries the reversal time and user, negated quantity and total, the same unit
    // cost, no sale price, and the line's lot and expiry.
    LoggedAdjustment line = Line("AI000004", "Widget", "2.50", "7.00", "2.80", "Acme");
    line.reversed = true;
    line.reversed_at = "2026-12-13 10:00:00";
    line.reversed_by = "CLERK";
    LoggedAdjustment free_line = line;
    free_line.reference = "AI000005";
    free_line.reversed = false;
    free_line.total_cost = "0.00";
    // A scanned box's lot and expiry go with the line and with its reversal.
    line.lot = "L-7";
    line.expiry = "2026-02-28";
    const std::string header =
        "Date and time,Reference,Stock code,Description,Quantity,Total cost,Unit cost,Sale "
        "price,User,Company,Lot,Expiry\r\n";
    EXPECT_EQ(AdjustmentLogCsv({free_line, line}),
              header +
                  "2026-12-13 09:15:00,AI000005,W1,Widget,2.50,0.00,2.80,4.00,MANAGER,Acme,,\r\n"
                  "2026-12-13 10:00:00,AI000004,W1,Reversal of AI000004,-2.50,-7.00,2.80,,CLERK,"
                  "Acme,L-7,2026-02-28\r\n"
                  "2026-12-13 09:15:00,AI000004,W1,Widget,2.50,7.00,2.80,4.00,MANAGER,Acme,L-7,"
                  "2026-02-28\r\n");
}

// A longer existing file is replaced entirely, so no old bytes remain. The folder then holds only
// the log, so nothing temporary is left beside it.
TEST(AdjustmentLogCsvTest, SavingReplacesTheFileWholeAndLeavesNothingBeside) {
    ovrin::testing::TempHome home;
    std::filesystem::path path = home / "log.csv";
    ASSERT_TRUE(WriteWholeFile(path, "old content that is longer than the new one").ok());
    LoggedAdjustment line;
    line.reference = "AI000007";
    line.description = "Bolt, \"hex\" \xC3\xA9";
    ASSERT_TRUE(SaveAdjustmentLog(path.string(), {line}).ok());
    EXPECT_EQ(ReadWholeFile(path).value(), AdjustmentLogCsv({line}));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.path()))
        ++files;
    EXPECT_EQ(files, 1u);
    // A folder that is not there: an error to show, not a crash.
    EXPECT_FALSE(SaveAdjustmentLog((home / "missing/log.csv").string(), {line}).ok());
}

// Quantity and unit cost are multiplied exactly as decimals and rounded once at the given places.
// An empty quantity counts as 0, a bare leading point as in .5 is read (.5 x 3 = 1.5 gives 2 at no
// places), and 12345678.99 x 98765.43 keeps every digit of its thirteen-digit whole part.
TEST(AdjustmentLogFiguresTest, TotalIsTheExactProductRoundedOnce) {
    struct Case {
        const char* quantity;
        const char* unit_cost;
        int decimals;
        const char* total;
    };
    const Case cases[] = {
        {.quantity = "3.00", .unit_cost = "3.33", .decimals = 2, .total = "9.99"},
        {.quantity = "1.50",
         .unit_cost = "0.25",
         .decimals = 2,
         .total = "0.38"},  // 0.375: a half goes away from zero
        {.quantity = "0.333", .unit_cost = "3.00", .decimals = 2, .total = "1.00"},  // 0.999
        {.quantity = "2.5",
         .unit_cost = "1.005",
         .decimals = 3,
         .total = "2.513"},  // 2.5125, which the double product rounds down
        {.quantity = "12345678.99",
         .unit_cost = "98765.43",
         .decimals = 2,
         .total = "1219326294089.32"},
        {.quantity = "4", .unit_cost = "0", .decimals = 2, .total = "0.00"},
        {.quantity = "", .unit_cost = "5", .decimals = 2, .total = "0.00"},
        {.quantity = ".5", .unit_cost = "3", .decimals = 0, .total = "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " x " + c.unit_cost);
        EXPECT_EQ(FormatProductOf(c.quantity, c.unit_cost, c.decimals), c.total);
    }
}

// Only a stamp of this exact shape, with T and Z, is read as UTC and shown as LocalDateTime of the
// same count of seconds. Anything else, whether empty, spaced or followed by extra text, comes
// back unchanged.
TEST(AdjustmentLogFiguresTest, CompanyStampsShowInLocalTime) {
    EXPECT_EQ(LocalDateTimeOfStamp("1970-01-02T00:00:00Z"), LocalDateTime(86400));
    EXPECT_EQ(LocalDateTimeOfStamp("2026-12-13T08:30:05Z"), LocalDateTime(1797150605));
    for (const char* odd : {"", "2026-12-13 08:30:05", "2026-12-13T08:30:05Z+", "yesterday"})
        EXPECT_EQ(LocalDateTimeOfStamp(odd), odd);
}

class TodaysLogTest : public ovrin::testing::LibraryCompanyTest {
  protected:
    // Quantities have one place and unit prices three. BOLT's description holds a comma, a quote
    // and a two-byte letter, and NUT has no description at all.
    TodaysLogTest() {
        sdo::CompanyDefinition definition;
        definition.name = "Log Ltd";
        definition.qty_decimals = 1;
        definition.unit_decimals = 3;
        definition.users = {{"MANAGER", ""}, {"CLERK", ""}};
        sdo::ProductRow bolt, nut;
        bolt.stock_code = "BOLT";
        bolt.description = "Bolt, \"hex\" \xC3\xA9";
        bolt.qty_in_stock = 100;
        nut.stock_code = "NUT";
        nut.description = "";
        MakeCompany(definition, {bolt, nut});
    }
    // Posts as the given user with a sale price of 2 and the fixture's options, and remembers each
    // reference's transaction id.
    std::string Post(const char* user, const char* code, double quantity, double cost) {
        library_.values.Session.SageUserName = user;
        EXPECT_TRUE(library_.Connect());
        AdjustmentPosting posting = PostAdjustmentIn(
            PostingContextOf(library_.values, library_.store), code, quantity, cost, 2, options_);
        library_.Disconnect();
        EXPECT_TRUE(posting);
        ids_[posting.reference] = posting.transaction_id;
        return posting.reference;
    }
    // Connects as the given user but always asks for the lines of lower-case "manager", which
    // still finds MANAGER's postings. A failed read gives an empty list after the failed
    // expectation.
    std::vector<LoggedAdjustment> Today(const char* user) {
        library_.values.Session.SageUserName = user;
        EXPECT_TRUE(library_.Connect());
        Result<std::vector<LoggedAdjustment>> lines = TodaysAdjustments(
            PostingContextOf(library_.values, library_.store), "manager", "Log Ltd");
        library_.Disconnect();
        EXPECT_TRUE(lines.ok()) << (lines ? "" : lines.error());
        return lines ? lines.value() : std::vector<LoggedAdjustment>{};
    }

    AdjustmentOptions options_;
    std::map<std::string, std::int64_t> ids_;
};

// Of the five postings, CLERK's belongs to another user and one is moved to a past day. The two
// inserted rows carry references that are not AI with six digits. So only three lines come back,
// newest first.
TEST_F(TodaysLogTest, TheUsersProgramLinesOfTodayNewestFirstWithTheirReversals) {
    std::string first = Post("MANAGER", "BOLT", 3, 1.115);
    Post("CLERK", "BOLT", 1, 1);  // another user's
    std::string second = Post("MANAGER", "NUT", 2.5, 0.333);
    std::string yesterday = Post("MANAGER", "BOLT", 1, 1);
    std::string third = Post("MANAGER", "BOLT", 4, 2);
    {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Prepare("UPDATE stock_tran SET date = '2000-01-01' WHERE reference = ?1")
                        ->Bind(1, yesterday)
                        .Run()
                        .ok());
        // Another program's line of today, and one the user posted in by hand with an AI
        // reference of another shape.
        ASSERT_TRUE(db->Exec("INSERT INTO stock_tran(stock_id, stock_code, type, date, reference,"
                             " quantity, posted_by, posted_at) SELECT 1, 'BOLT', 1, date,"
                             " 'PO1234', 1, 'MANAGER', posted_at FROM stock_tran LIMIT 1;"
                             " INSERT INTO stock_tran(stock_id, stock_code, type, date, reference,"
                             " quantity, posted_by, posted_at) SELECT 1, 'BOLT', 1, date,"
                             " 'AI12345', 1, 'MANAGER', posted_at FROM stock_tran LIMIT 1")
                        .ok());
    }
    library_.values.Session.SageUserName = "MANAGER";
    ASSERT_TRUE(library_.Connect());
    // Reversing the second posting marks its line reversed, with the reversing user and a
    // 19-character time.
    ASSERT_TRUE(ReverseAdjustment(PostingContextOf(library_.values, library_.store),
                                  {ids_[second], "NUT", "2.5"}));
    library_.Disconnect();

    std::vector<LoggedAdjustment> lines = Today("MANAGER");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].reference, third);
    EXPECT_EQ(lines[1].reference, second);
    EXPECT_EQ(lines[2].reference, first);
    EXPECT_FALSE(lines[0].reversed);
    EXPECT_TRUE(lines[1].reversed);
    EXPECT_EQ(lines[1].reversed_by, "MANAGER");
    EXPECT_EQ(lines[1].reversed_at.size(), 19u) << lines[1].reversed_at;
    EXPECT_FALSE(lines[2].reversed);
    EXPECT_EQ(lines[2].reversed_at, "");

    // Figures use the company's places: quantity 3 at one place is 3.0, cost 1.115 stays at three
    // places, the total is 3 x 1.115 = 3.345, and the sale of 2 shows as 2.000.
    const LoggedAdjustment& bolt = lines[2];
    EXPECT_EQ(bolt.stock_code, "BOLT");
    EXPECT_EQ(bolt.product, "BOLT - Bolt, \"hex\" \xC3\xA9");
    EXPECT_EQ(bolt.description, "Bolt, \"hex\" \xC3\xA9");
    EXPECT_EQ(bolt.quantity, "3.0");
    EXPECT_EQ(bolt.unit_cost, "1.115");
    EXPECT_EQ(bolt.total_cost, "3.345");
    EXPECT_EQ(bolt.sale_price, "2.000");
    EXPECT_EQ(bolt.user, "MANAGER");
    EXPECT_EQ(bolt.company, "Log Ltd");
    EXPECT_EQ(bolt.posted_at.size(), 19u) << bolt.posted_at;
    // An empty description shows as ? in the product text.
    EXPECT_EQ(lines[1].product, "NUT - ?");
    EXPECT_EQ(lines[1].total_cost, "0.833");  // 2.5 x 0.333 = 0.8325, a half away from zero

    // Another user sees only theirs; nothing read without a connection.
    library_.values.Session.SageUserName = "CLERK";
    ASSERT_TRUE(library_.Connect());
    Result<std::vector<LoggedAdjustment>> clerk =
        TodaysAdjustments(PostingContextOf(library_.values, library_.store), "CLERK", "Log Ltd");
    library_.Disconnect();
    ASSERT_TRUE(clerk.ok());
    EXPECT_EQ(clerk->size(), 1u);
    // After Disconnect the same call fails instead of answering.
    EXPECT_FALSE(
        TodaysAdjustments(PostingContextOf(library_.values, library_.store), "CLERK", "Log Ltd")
            .ok());

    // A product the company could not be asked about fails the read, rather than showing the
    // line without its description.
    ASSERT_TRUE(library_.Connect());
    {
        // With stock renamed, the company cannot describe the lines' products, so the whole read
        // fails with an error that names stock.
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("ALTER TABLE stock RENAME TO stock_away").ok());
    }
    Result<std::vector<LoggedAdjustment>> unanswered =
        TodaysAdjustments(PostingContextOf(library_.values, library_.store), "CLERK", "Log Ltd");
    library_.Disconnect();
    ASSERT_FALSE(unanswered.ok());
    EXPECT_NE(unanswered.error().find("stock"), std::string::npos) << unanswered.error();
}

// Read back after a restart, a line shows the total it was posted with, as the session showed
// it, not quantity x unit cost; its row is known by its own key.
TEST_F(TodaysLogTest, ALineReadBackShowsTheTotalItWasPostedWith) {
    options_.total_cost = 10;
    std::string reference = Post("MANAGER", "BOLT", 3, 3.333);
    std::vector<LoggedAdjustment> lines = Today("MANAGER");
    ASSERT_EQ(lines.size(), 1u);
    // The total of 10 is shown at the company's three unit places.
    EXPECT_EQ(lines[0].total_cost, "10.000");  // 3 x 3.333 would be 9.999
    EXPECT_EQ(lines[0].unit_cost, "3.333");
    // The line carries the same transaction id the posting returned.
    EXPECT_EQ(lines[0].transaction_id, ids_[reference]);
}

}  // namespace
}  // namespace ovrin
