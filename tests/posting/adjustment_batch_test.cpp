/*
 * Tests the batch that posts stock adjustments in from a CSV file: the number parser, the file
 * reader, and whole runs of RunAdjustmentBatch against a test company held in SQLite. BatchTest
 * builds that company, writes a CSV to file_, runs the batch with callbacks that collect each
 * report line and notice, and then reads stock_tran and stock straight from the company database
 * to check what was posted. A journal kept beside the CSV remembers which lines were posted, so
 * tests that reuse the same file either remove it or check how it is used. The last tests run the
 * batch in forked children, some killed at random, some racing a second poster, and then count the
 * company's transactions.
 */
#include "posting/adjustment_batch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include "test_support/company_query.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "platform/base/file_lock.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "posting/adjustment_file.h"
#include "posting/adjustment_in.h"
#include "posting/batch_journal.h"
#include "support/company_identity.h"
#include "support/settings_io.h"
#include "test_support/child_process.h"
#include "test_support/library_fixture.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin {
namespace {

// Ends every line with a newline, so an empty list gives "" and one line gives "text\n", matching
// how the report callbacks build their output.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The accepted value is the field with surrounding spaces trimmed, leading zeros and a leading
// minus kept. The 15-digit limit counts digits on both sides of the point: "123456789012345"
// passes, while "1234567890123456" and "12345678901234.56" (16 digits each) are refused.
TEST(ReadFileNumberTest, OnlyDigitsWithAPointAreNumbers) {
    struct Case {
        std::string field;
        // An empty expectation marks a field that must be refused.
        std::string number;  // "" when refused
    };
    const Case cases[] = {
        {"12", "12"},
        {"12.50", "12.50"},
        {"  3 ", "3"},
        {"0", "0"},
        {"-1", "-1"},
        {"007.5", "007.5"},
        {"123456789012345", "123456789012345"},
        {"1,250.00", ""},
        {"1.", ""},
        {".5", ""},
        {"+1", ""},
        {"1e3", ""},
        {"12a", ""},
        {"", ""},
        {"-", ""},
        {"1.2.3", ""},
        {"1 000", ""},
        {"\xC2\xA3"
         "5",
         ""},
        {"1234567890123456", ""},
        {"12345678901234.56", ""},
    };
    for (const Case& c : cases) {
        Result<std::string_view> read = ReadFileNumber(c.field);
        if (c.number.empty()) {
            EXPECT_FALSE(read.ok()) << c.field;
        } else {
            ASSERT_TRUE(read.ok()) << c.field << ": " << read.error();
            EXPECT_EQ(read.value(), c.number);
        }
    }
    // Pins the exact wording, since the batch repeats it in its report lines after the column
    // name.
    EXPECT_EQ(ReadFileNumber("1,250.00").error(),
              "\"1,250.00\" is not a number (digits, and a point before any decimals)");
}

// Each case fails the whole file, unlike a bad data line, which is kept with its problem and
// refused on its own.
TEST(ReadAdjustmentFileTest, FilesThatCannotBeUsedAtAllAreErrors) {
    struct Case {
        std::string csv;
        std::string error;
    };
    const Case cases[] = {
        {"", "the file has no header row"},
        {"\n\n", "the file has no header row"},
        {"STOCK_CODE,QUANTITY,TOTAL_COST,COLOUR\n",
         "line 1: unknown column \"COLOUR\" (the columns are STOCK_CODE, QUANTITY, TOTAL_COST or "
         "UNIT_COST, SALE_PRICE, DETAILS, LOT, EXPIRY)"},
        {"STOCK_CODE,QUANTITY,TOTAL_COST,\n", "line 1: column 4 of the header has no name"},
        {"STOCK_CODE,quantity,TOTAL_COST,Quantity\n", "line 1: the column QUANTITY appears twice"},
        {"QUANTITY,TOTAL_COST\n", "line 1: the header has no STOCK_CODE column"},
        {"STOCK_CODE,TOTAL_COST\n", "line 1: the header has no QUANTITY column"},
        {"STOCK_CODE,QUANTITY\n", "line 1: the header has neither TOTAL_COST nor UNIT_COST"},
        {"STOCK_CODE,QUANTITY,TOTAL_COST,UNIT_COST\n",
         "line 1: the header has both TOTAL_COST and UNIT_COST; give one of them"},
        {"STOCK_CODE,QUANTITY,TOTAL_COST\nA,1,\"2\n", "line 2: a quote is never closed"},
    };
    for (const Case& c : cases) {
        Result<AdjustmentFile> file = ReadAdjustmentFile(c.csv);
        ASSERT_FALSE(file.ok()) << c.csv;
        EXPECT_EQ(file.error(), c.error);
    }
}

TEST(ReadAdjustmentFileTest, ColumnsAreFoundByNameAndLinesByTheirPlaceInTheFile) {
    Result<AdjustmentFile> file = ReadAdjustmentFile(
        "\xEF\xBB\xBF details , Unit_Cost,stock_code,QUANTITY\r\n"
        "\"Two\nlines, quoted\", 2.5 , W1 ,3\r\n"
        "\r\n"
        ",1,W2,4,extra\r\n");
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->cost_column, CostColumn::UnitCost);
    // Only two lines are expected: the blank line yields no record, and the line with an extra
    // field is kept with a problem instead of failing the file.
    ASSERT_EQ(file->lines.size(), 2u);
    const FileLine& first = file->lines[0];
    EXPECT_EQ(first.line, 2u);
    EXPECT_EQ(first.details, "Two\nlines, quoted");
    EXPECT_EQ(first.cost, "2.5");
    EXPECT_EQ(first.stock_code, "W1");
    EXPECT_EQ(first.quantity, "3");
    // An absent optional column reads as an empty field.
    EXPECT_EQ(first.sale_price, "");
    EXPECT_EQ(first.problem, "");
    EXPECT_EQ(file->lines[1].line, 5u);
    EXPECT_EQ(file->lines[1].problem, "the line has 5 fields where the header names 4");
    // A line reads the same whatever the order of the columns, and differs from any other.
    Result<AdjustmentFile> reordered = ReadAdjustmentFile(
        "STOCK_CODE,QUANTITY,UNIT_COST,DETAILS\nW1,3,2.5,\"Two\nlines, quoted\"\n");
    // Values are trimmed before they are fingerprinted, so " 2.5 " and " W1 " match the unpadded
    // fields here.
    EXPECT_EQ(reordered->lines[0].fingerprint, first.fingerprint);
    Result<AdjustmentFile> total = ReadAdjustmentFile(
        "STOCK_CODE,QUANTITY,TOTAL_COST,DETAILS\nW1,3,2.5,\"Two\nlines, quoted\"\n");
    // Same text under TOTAL_COST instead of UNIT_COST: the cost column's kind is part of the
    // fingerprint, so the two do not match.
    EXPECT_NE(total->lines[0].fingerprint, first.fingerprint);
}

// Fixture whose company uses two decimal places for quantities and unit prices, which sets the
// rounding in every expected "@" figure and the "not above zero at 2 decimal places" refusals.
class BatchTest : public ovrin::testing::LibraryCompanyTest {
  protected:
    BatchTest() {
        sdo::CompanyDefinition definition;
        definition.name = "Batch Ltd";
        definition.qty_decimals = 2;
        definition.unit_decimals = 2;
        // A second user with an empty password, used by the window child in the last test.
        definition.users.push_back({"CLERK1", ""});
        sdo::ProductRow widget, gadget;
        widget.stock_code = "WIDGET";
        widget.description = "Widget, blue";
        widget.sales_price = 9;
        widget.last_purchase_price = 4;
        gadget.stock_code = "GADGET";
        // The description runs past sixty characters with two spaces at the cut, so a line with no
        // DETAILS expects the 58 g's of kGadgetDetails: the description is cut to sixty and the
        // trailing spaces are dropped.
        gadget.description = std::string(58, 'g') + "  and more beyond sixty";
        gadget.sales_price = 7;
        gadget.last_purchase_price = 3;
        MakeCompany(definition, {widget, gadget});
    }

    // Everything one run produced: the summary or the error it ended with, and the collected
    // report and notice text.
    struct Outcome {
        // Starts as an error, so an Outcome that was never filled reads as a failed run.
        Result<BatchSummary> summary = Error{"not run"};
        std::string out;
        std::string notices;
        // A run that failed outright counts as exit status 2; otherwise the summary picks the
        // status (0 when every line posted, 1 when any was refused or not posted in the tests
        // below).
        int Status() const { return summary ? summary->ExitStatus() : 2; }
    };

    // Writes the CSV to file_ first, so every call replaces what an earlier run read.
    Outcome Run(const std::string& csv, BatchOptions options = {}) {
        EXPECT_TRUE(WriteWholeFile(file_, csv).ok());
        return RunAgain(options);
    }
    // Runs against whatever file_ holds now, for tests that set up the file or the company
    // themselves.
    Outcome RunAgain(BatchOptions options = {}) {
        Outcome outcome;
        BatchReport report;
        // The callbacks capture outcome by reference and append one line per call.
        report.line = [&](const std::string& text) { outcome.out += text + "\n"; };
        report.notice = [&](const std::string& text) { outcome.notices += text + "\n"; };
        outcome.summary = RunAdjustmentBatch(library_.Company(), library_.installation,
                                             library_.store, file_, options, report);
        return outcome;
    }

    double Query(const std::string& sql) { return ovrin::testing::QueryNumber(folder_, sql); }
    // Every stock transaction as "reference code quantity cost details", one a line.
    std::string Transactions() {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadOnly);
        // The last column appends " lot X" and " expiry Y" only when those columns are not NULL,
        // so lines without them end at the details.
        auto statement = db->Prepare(
            "SELECT reference, stock_code, quantity, cost_price, details,"
            " coalesce(' lot ' || lot, '') || coalesce(' expiry ' || expiry, '')"
            " FROM stock_tran ORDER BY id");
        std::string text;
        while (statement->Step().value()) {
            char figures[64];
            // %g prints at most six significant digits, which is why a cost of 1234567890123.4 is
            // expected as 1.23457e+12.
            std::snprintf(figures, sizeof figures, " %g %g ", statement->ColumnDouble(2),
                          statement->ColumnDouble(3));
            text += std::string(statement->ColumnText(0)) + " " +
                    std::string(statement->ColumnText(1)) + figures +
                    std::string(statement->ColumnText(4)) + std::string(statement->ColumnText(5)) +
                    "\n";
        }
        return text;
    }
    // Each product as "code last-purchase-price sales-price".
    std::string Prices() {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadOnly);
        // Rows come in id order, so WIDGET, created first, comes before GADGET.
        auto statement = db->Prepare(
            "SELECT stock_code, last_purchase_price, sales_price FROM stock ORDER BY id");
        std::string text;
        while (statement->Step().value()) {
            char figures[64];
            std::snprintf(figures, sizeof figures, " %g %g", statement->ColumnDouble(1),
                          statement->ColumnDouble(2));
            text += std::string(statement->ColumnText(0)) + figures + "\n";
        }
        return text;
    }
    // The last reference the batch kept in the settings store under this company's section; ""
    // means none was stored.
    std::string StoredRef() {
        return library_.store
            .Get("Ovrin AI", CompanySettingsSection(folder_.string()), "LastAdjustmentRef", "")
            .value();
    }
    // The journal's path comes from the CSV's path, so pointing file_ at another file also uses
    // another journal.
    std::filesystem::path Journal() const { return BatchJournal::PathFor(file_); }

    std::filesystem::path file_ = home_ / "delivery.csv";
};

// GADGET's description as a posting keeps it when DETAILS is empty.
const std::string kGadgetDetails = std::string(58, 'g');

TEST_F(BatchTest, TableOfFiles) {
    struct Case {
        const char* name;
        std::string csv;
        std::string out;
        int status;
        std::string transactions;
        std::string prices;  // WIDGET then GADGET
    };
    // All figures are rounded to the company's two places: 10.11/6 = 1.685 gives 1.69, 8.33/2.5 =
    // 3.332 gives 3.33, and 1250.00/2 gives 625.00. The UNIT_COST case expects 1.005 as 1.01 and a
    // sale price of 2.675 as 2.68, so halves round up from the decimal text. A posted line's unit
    // cost becomes the product's last purchase price, and a non-empty SALE_PRICE its sales price.
    const Case cases[] = {
        {"happy path; an empty sale price leaves the sales price",
         "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE,DETAILS\n"
         "WIDGET,6,10.11,12.5,Delivery 114\n"
         "GADGET,2.5,8.33,,\n",
         Lines({"line 2: AI000001 posted WIDGET 6.00 @ 1.69",
                "line 3: AI000002 posted GADGET 2.50 @ 3.33"}),
         0,
         Lines(
             {"AI000001 WIDGET 6 1.69 Delivery 114", "AI000002 GADGET 2.5 3.33 " + kGadgetDetails}),
         Lines({"WIDGET 1.69 12.5", "GADGET 3.33 7"})},
        {"columns in another order, names in any case, the code as the company holds it",
         "details,Total_Cost,stock_code,sale_price,quantity\n"
         "Box 1,10,widget,11,4\n",
         Lines({"line 2: AI000001 posted WIDGET 4.00 @ 2.50"}), 0,
         Lines({"AI000001 WIDGET 4 2.5 Box 1"}), Lines({"WIDGET 2.5 11", "GADGET 3 7"})},
        {"UNIT_COST instead of TOTAL_COST",
         "STOCK_CODE,UNIT_COST,QUANTITY,SALE_PRICE\n"
         "WIDGET,1.005,3,2.675\n",
         Lines({"line 2: AI000001 posted WIDGET 3.00 @ 1.01"}), 0,
         Lines({"AI000001 WIDGET 3 1.01 Widget, blue"}), Lines({"WIDGET 1.01 2.68", "GADGET 3 7"})},
        {"refused lines are reported and the others posted",
         "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE,DETAILS\n"
         "NOSUCH,1,1,,\n"
         "WIDGET,0,1,,\n"
         "WIDGET,0.004,1,,\n"
         "WIDGET,1,-1,,\n"
         "WIDGET,1,\"1,250.00\",,\n"
         "WIDGET,2,1250.00,,\n"
         ",1,1,,\n"
         "WIDGET,1\n"
         "WIDGET,-1,1,,\n"
         "GADGET,1,1,-2,\n"
         "GADGET,1,1,\"12,50\",\n"
         "GADGET,1,,,\n"
         "GADGET,1,1,," +
             std::string(61, 'x') + "\n" + "GADGET,1,1,,\"line\nbreak\"\n",
         Lines({"line 2: refused: unknown product \"NOSUCH\"",
                "line 3: refused: QUANTITY 0 is not above zero at 2 decimal places",
                "line 4: refused: QUANTITY 0.004 is not above zero at 2 decimal places",
                "line 5: refused: TOTAL_COST -1 is negative",
                "line 6: refused: TOTAL_COST \"1,250.00\" is not a number (digits, and a point "
                "before any decimals)",
                "line 7: AI000001 posted WIDGET 2.00 @ 625.00", "line 8: refused: no STOCK_CODE",
                "line 9: refused: the line has 2 fields where the header names 5",
                "line 10: refused: QUANTITY -1 is not above zero at 2 decimal places",
                "line 11: refused: SALE_PRICE -2 is negative",
                "line 12: refused: SALE_PRICE \"12,50\" is not a number (digits, and a point "
                "before any decimals)",
                "line 13: refused: no TOTAL_COST",
                "line 14: refused: DETAILS is longer than 60 characters",
                "line 15: refused: DETAILS holds a line break or another control character"}),
         1, Lines({"AI000001 WIDGET 2 625 Widget, blue"}), Lines({"WIDGET 625 9", "GADGET 3 7"})},
        // The places a figure is rounded to add no digits: 1234567890123.40 has 14.
        {"a total cost of more digits than the company holds exactly",
         "STOCK_CODE,UNIT_COST,QUANTITY\n"
         "WIDGET,99999999.99,99999999\n"
         "WIDGET,1234567890123.4,1\n",
         Lines({"line 2: refused: the total cost 9999999899000000.01 has more than 15 digits, "
                "more than the company holds exactly",
                "line 3: AI000001 posted WIDGET 1.00 @ 1234567890123.40"}),
         1, Lines({"AI000001 WIDGET 1 1.23457e+12 Widget, blue"}),
         Lines({"WIDGET 1.23457e+12 9", "GADGET 3 7"})},
        {"a BOM and CR LF line ends",
         "\xEF\xBB\xBFSTOCK_CODE,QUANTITY,TOTAL_COST\r\nWIDGET,1,2\r\nGADGET,3,1\r\n",
         Lines({"line 2: AI000001 posted WIDGET 1.00 @ 2.00",
                "line 3: AI000002 posted GADGET 3.00 @ 0.33"}),
         0, Lines({"AI000001 WIDGET 1 2 Widget, blue", "AI000002 GADGET 3 0.33 " + kGadgetDetails}),
         Lines({"WIDGET 2 9", "GADGET 0.33 7"})},
        {"a quoted description with a comma",
         "STOCK_CODE,QUANTITY,TOTAL_COST,DETAILS,SALE_PRICE\n"
         "WIDGET,1,2,\"Pallet 3, \"\"damaged\"\" box\",5\n",
         Lines({"line 2: AI000001 posted WIDGET 1.00 @ 2.00"}), 0,
         Lines({"AI000001 WIDGET 1 2 Pallet 3, \"damaged\" box"}),
         Lines({"WIDGET 2 5", "GADGET 3 7"})},
        {"a header alone", "STOCK_CODE,QUANTITY,TOTAL_COST\n", "", 0, "",
         Lines({"WIDGET 4 9", "GADGET 3 7"})},
        {"a box's lot and expiry; a bad one refuses its line",
         "STOCK_CODE,QUANTITY,TOTAL_COST,LOT,EXPIRY\n"
         "WIDGET,1,2,L-7,2026-02-28\n"
         "GADGET,1,1,,\n"
         "WIDGET,1,2,L 7,\n"
         "WIDGET,1,2,,2026-02-30\n"
         "WIDGET,1,2,ABCDEFGHIJKLMNOPQRSTU,\n"
         "WIDGET,1,2,,28/02/2026\n",
         Lines({"line 2: AI000001 posted WIDGET 1.00 @ 2.00",
                "line 3: AI000002 posted GADGET 1.00 @ 1.00",
                "line 4: refused: LOT holds a character that is not printable ASCII",
                "line 5: refused: EXPIRY \"2026-02-30\" is not a date (YYYY-MM-DD)",
                "line 6: refused: LOT is longer than 20 characters",
                "line 7: refused: EXPIRY \"28/02/2026\" is not a date (YYYY-MM-DD)"}),
         1,
         Lines({"AI000001 WIDGET 1 2 Widget, blue lot L-7 expiry 2026-02-28",
                "AI000002 GADGET 1 1 " + kGadgetDetails}),
         Lines({"WIDGET 2 9", "GADGET 1 7"})},
    };
    // Every case uses the same CSV path, so the reset below must also clear the journal; otherwise
    // lines an earlier case posted would read as already posted, or as a changed file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same company.
        {
            // Puts back the fixture's prices and sets the reference counter to 0, so each case's
            // first posting is AI000001.
            auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                                   db::sqlite::Connection::Mode::ReadWrite);
            ASSERT_TRUE(db->Exec("DELETE FROM stock_tran; UPDATE setup SET last_adjustment_in = 0;"
                                 "UPDATE stock SET sales_price = 9, "
                                 "last_purchase_price = 4 WHERE stock_code = 'WIDGET';"
                                 "UPDATE stock SET sales_price = 7, last_purchase_price = 3 "
                                 "WHERE stock_code = 'GADGET'")
                            .ok());
        }
        // Clears the stored reference as well, so the setting left by one case cannot affect the
        // next.
        ASSERT_TRUE(
            library_.store
                .Save("Ovrin AI", CompanySettingsSection(folder_.string()), "LastAdjustmentRef", "")
                .ok());
        std::filesystem::remove(Journal());
        // The whole run must succeed even when lines are refused; refusals show only in the report
        // and in exit status 1.
        Outcome outcome = Run(c.csv);
        ASSERT_TRUE(outcome.summary.ok()) << outcome.summary.error();
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.Status(), c.status);
        EXPECT_EQ(Transactions(), c.transactions);
        EXPECT_EQ(Prices(), c.prices);
    }
}

// The first run posts WIDGET as AI000001 and GADGET as AI000002 and refuses NOSUCH.
TEST_F(BatchTest, SummaryAndExitStatusCountEveryLine) {
    Outcome outcome =
        Run("STOCK_CODE,QUANTITY,TOTAL_COST\n"
            "WIDGET,1,1\n"
            "NOSUCH,1,1\n"
            "GADGET,1,1\n");
    ASSERT_TRUE(outcome.summary.ok());
    EXPECT_EQ(outcome.summary->Text(), "summary: 3 lines, 2 posted, 1 refused");
    EXPECT_EQ(outcome.Status(), 1);
    // The refused line corrected: a rerun posts it alone.
    outcome =
        Run("STOCK_CODE,QUANTITY,TOTAL_COST\n"
            "WIDGET,1,1\n"
            "widget,5,1\n"
            "GADGET,1,1\n");
    ASSERT_TRUE(outcome.summary.ok()) << outcome.summary.error();
    EXPECT_EQ(outcome.out, Lines({"line 2: already posted as AI000001",
                                  "line 3: AI000003 posted WIDGET 5.00 @ 0.20",
                                  "line 4: already posted as AI000002"}));
    EXPECT_EQ(outcome.summary->Text(), "summary: 3 lines, 1 posted, 0 refused, 2 already posted");
    EXPECT_EQ(outcome.Status(), 0);
    // Two postings from the first run and one from the rerun.
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 3);
}

// A dry run checks and prices each line as a real run would, and reports "would post" with the
// same figures.
TEST_F(BatchTest, DryRunChecksEveryLineAndPostsNothing) {
    const std::string csv =
        "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\n"
        "WIDGET,6,10.11,1\n"
        "NOSUCH,1,1,1\n";
    BatchOptions dry;
    dry.dry_run = true;
    Outcome outcome = Run(csv, dry);
    ASSERT_TRUE(outcome.summary.ok()) << outcome.summary.error();
    EXPECT_EQ(outcome.out, Lines({"line 2: would post WIDGET 6.00 @ 1.69",
                                  "line 3: refused: unknown product \"NOSUCH\""}));
    EXPECT_EQ(outcome.summary->Text(),
              "dry run: 2 lines, 1 would be posted, 1 refused; nothing was posted");
    EXPECT_EQ(outcome.Status(), 1);
    // Nothing reaches the company: no transaction, no price change, no stored reference and no
    // journal file.
    EXPECT_EQ(Transactions(), "");
    EXPECT_EQ(Prices(), Lines({"WIDGET 4 9", "GADGET 3 7"}));
    EXPECT_EQ(StoredRef(), "");
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

// With stop_on_error every line is checked before any is posted, so a refusal found by the checks
// stops the whole file, even lines above it.
TEST_F(BatchTest, StopOnErrorPostsNothingAfterARefusal) {
    BatchOptions stop;
    stop.stop_on_error = true;
    // A line the checks refuse: nothing at all is posted.
    Outcome outcome =
        Run("STOCK_CODE,QUANTITY,TOTAL_COST\n"
            "WIDGET,1,1\n"
            "NOSUCH,1,1\n",
            stop);
    ASSERT_TRUE(outcome.summary.ok());
    EXPECT_EQ(outcome.out, Lines({"line 2: not posted: stopped at a refused line",
                                  "line 3: refused: unknown product \"NOSUCH\""}));
    EXPECT_EQ(outcome.summary->Text(), "summary: 2 lines, 0 posted, 1 refused, 1 not posted");
    EXPECT_EQ(outcome.Status(), 1);
    EXPECT_EQ(Transactions(), "");
    // A run that posted nothing leaves no journal behind.
    EXPECT_FALSE(std::filesystem::exists(Journal()));  // nothing to remember

    // The company refusing a line stops the run there; without the option the run goes on.
    {
        // A trigger makes the database itself refuse GADGET, a refusal the checks before posting
        // cannot foresee.
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec("CREATE TRIGGER refuse BEFORE INSERT ON stock_tran "
                             "WHEN NEW.stock_code = 'GADGET' "
                             "BEGIN SELECT RAISE(ABORT, 'gadgets are refused'); END")
                        .ok());
    }
    const std::string csv =
        "STOCK_CODE,QUANTITY,TOTAL_COST\n"
        "WIDGET,1,1\n"
        "GADGET,1,1\n"
        "WIDGET,2,2\n";
    outcome = Run(csv, stop);
    ASSERT_TRUE(outcome.summary.ok());
    EXPECT_EQ(outcome.out, Lines({"line 2: AI000001 posted WIDGET 1.00 @ 1.00",
                                  "line 3: refused: Database step failed: gadgets are refused",
                                  "line 4: not posted: stopped at a refused line"}));
    EXPECT_EQ(outcome.Status(), 1);
    std::filesystem::remove(Journal());
    outcome = Run(csv);
    EXPECT_EQ(outcome.out, Lines({"line 2: AI000002 posted WIDGET 1.00 @ 1.00",
                                  "line 3: refused: Database step failed: gadgets are refused",
                                  "line 4: AI000003 posted WIDGET 2.00 @ 1.00"}));
}

// Each case makes the run fail before any line is posted; matching is on a part of the error text,
// since some messages carry paths or details from the login.
TEST_F(BatchTest, RunsThatPostNothingAreErrors) {
    const std::string csv = "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\n";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string error;
    };
    // Declared outside the cases so the lock taken in the last case is held while the run goes on,
    // and released at the end of each pass.
    FileLock held;
    const Case cases[] = {
        {"no such file", [&] { std::filesystem::remove(file_); }, "Could not open"},
        {"a header the batch cannot use",
         [&] { ASSERT_TRUE(WriteWholeFile(file_, "STOCK_CODE,QTY,TOTAL_COST\n").ok()); },
         "unknown column \"QTY\""},
        {"not a company folder", [&] { library_.values.Session.SageDataPath = home_ / "nowhere"; },
         "Invalid Data Path " + (home_ / "nowhere").string()},
        {"a wrong password", [&] { library_.values.Session.SagePassword = "guess"; },
         "Login Failed: "},
        {"an unknown user", [&] { library_.values.Session.SageUserName = "NOBODY"; },
         "Login Failed: "},
        {"another run holds the file",
         [&] { held = std::move(FileLock::TryAcquire(file_, false).value()); },
         "another run is posting " + file_.string() + " now"},
    };
    // Each pass writes the file again and puts back the session's path, user and password, so only
    // what the case's arrange step changes is wrong.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(file_, csv).ok());
        library_.values.Session.SageDataPath = folder_.string();
        library_.values.Session.SageUserName = "MANAGER";
        library_.values.Session.SagePassword = "";
        c.arrange();
        Outcome outcome = RunAgain();
        ASSERT_FALSE(outcome.summary.ok());
        EXPECT_NE(outcome.summary.error().find(c.error), std::string::npos)
            << outcome.summary.error();
        // No report line is written when the run fails at the start.
        EXPECT_EQ(outcome.out, "");
        held.Release();
    }
    EXPECT_EQ(Transactions(), "");
    EXPECT_EQ(StoredRef(), "");
    // Whatever the failure, the run leaves the session disconnected.
    EXPECT_FALSE(library_.values.Session.SageConnected);
}

// A first run posts both lines and leaves a journal for the cases below to disagree with.
TEST_F(BatchTest, JournalThatNoLongerMatchesStopsTheRun) {
    ASSERT_TRUE(Run("STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\nGADGET,2,2\n").summary.ok());
    std::string journal = ReadWholeFile(Journal()).value();
    EXPECT_NE(journal.find("posted 2 2 1 "), std::string::npos) << journal;

    struct Case {
        const char* name;
        std::string csv;
        std::string error;
    };
    // A changed posted line and a missing one both stop the run before posting, naming the lines
    // and references the journal holds.
    const Case cases[] = {
        {"a posted line changed", "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\nGADGET,3,2\n",
         "the file has changed since lines 2 to 3 were posted as AI000001 to AI000002"},
        {"a line taken out", "STOCK_CODE,QUANTITY,TOTAL_COST\nGADGET,2,2\n",
         "the file has changed since lines 2 to 3 were posted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = Run(c.csv);
        ASSERT_FALSE(outcome.summary.ok());
        EXPECT_NE(outcome.summary.error().find(c.error), std::string::npos)
            << outcome.summary.error();
    }
    // Another company: the journal is not this company's.
    std::filesystem::path other = home_ / "Other";
    // A second company elsewhere in the home folder, for the run that points the session at it
    // with this file's journal still beside the CSV.
    sdo::CompanyDefinition definition;
    definition.name = "Other Ltd";
    ovrin::testing::MakeTestCompany(other, definition);
    ASSERT_TRUE(
        WriteWholeFile(file_, "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,1,1\nGADGET,2,2\n").ok());
    library_.values.Session.SageDataPath = other.string();
    Outcome outcome = RunAgain();
    ASSERT_FALSE(outcome.summary.ok());
    EXPECT_NE(outcome.summary.error().find("records postings to another company"),
              std::string::npos);
    // The refused run left this company's two postings and its journal untouched.
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 2);
    EXPECT_EQ(ReadWholeFile(Journal()).value(), journal);  // left as it was

    // A count that wraps past the end of memory, with the hash an empty run would have.
    const std::size_t posted_at = journal.find("posted ");
    // Keeps the journal's other lines and replaces only the posted row's numbers, so that row
    // alone is what makes the file unreadable.
    std::string wrapping = journal;
    wrapping.replace(posted_at, journal.find('\n', posted_at) - posted_at,
                     "posted 3 18446744073709551615 2 cbf29ce484222325");
    // Each damaged journal pairs with the part of the error it must give: not a journal at all, a
    // row whose hash is not hexadecimal, and the overflowing count.
    const std::pair<std::string, const char*> damaged_journals[] = {
        {"garbage\n", "is not a journal of torvadin-batch"},
        {"torvadin-batch journal 1\nposted 2 1 1 zz\n", "cannot be read"},
        {wrapping, "cannot be read (its line 3 is not one this program writes)"},
    };
    for (const auto& [damaged, says] : damaged_journals) {
        ASSERT_TRUE(WriteWholeFile(Journal(), damaged).ok());
        library_.values.Session.SageDataPath = folder_.string();
        Outcome outcome = RunAgain();
        ASSERT_FALSE(outcome.summary.ok()) << damaged;
        EXPECT_NE(outcome.summary.error().find(says), std::string::npos) << outcome.summary.error();
    }
    // A journal cut short, within a row or after one, is told as such, not as a changed file.
    const std::size_t end_row = journal.rfind("end\n");
    ASSERT_NE(end_row, std::string::npos) << journal;
    const std::size_t posted_row = journal.find("posted ");
    for (const std::string& cut :
         {journal.substr(0, end_row), journal.substr(0, posted_row + 12)}) {
        ASSERT_TRUE(WriteWholeFile(Journal(), cut).ok());
        Outcome outcome = RunAgain();
        ASSERT_FALSE(outcome.summary.ok()) << cut;
        EXPECT_NE(outcome.summary.error().find("is cut short"), std::string::npos)
            << outcome.summary.error();
    }
    // No damaged or cut journal let a line post again.
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 2);
}

// Only a regular file of a sane size is read: a device or a pipe is refused at once.
TEST_F(BatchTest, OnlyARegularFileIsRead) {
    // /dev/zero never reaches end of file and opening a FIFO with no writer waits, so the test
    // would hang unless the kind of file is checked before anything is read.
    const std::filesystem::path fifo = home_ / "pipe.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& path : {std::filesystem::path("/dev/zero"), fifo}) {
        // Default options and an empty report are enough, since the run must fail before using
        // them.
        Result<BatchSummary> summary = RunAdjustmentBatch(library_.Company(), library_.installation,
                                                          library_.store, path, {}, {});
        ASSERT_FALSE(summary.ok()) << path;
        EXPECT_NE(summary.error().find("is not a regular file"), std::string::npos)
            << summary.error();
    }
}

// The refused lines go to the rejects file as they were written, with their reasons; mended,
// that file posts as it is.
TEST_F(BatchTest, RejectedLinesComeBackToBeMendedAndPosted) {
    // Asks for a rejects file next to the run's output.
    BatchOptions options;
    options.rejects = home_ / "rejects.csv";
    Outcome first =
        Run("stock_code,QUANTITY,TOTAL_COST,DETAILS\r\n"
            "WIDGET,1,1,fine\r\n"
            "NOSUCH,2,2,\"Pallet 3, damaged\"\r\n"
            "GADGET,-1,2,\r\n",
            options);
    ASSERT_TRUE(first.summary.ok()) << first.summary.error();
    EXPECT_EQ(first.summary->refused, 2u);
    // The header comes back as written, lower-case stock_code included, with REASON added as a
    // last column. Fields are quoted again where needed (the comma, the doubled quotes in the
    // reason) and each row ends in CR LF.
    EXPECT_EQ(ReadWholeFile(options.rejects).value(),
              "stock_code,QUANTITY,TOTAL_COST,DETAILS,REASON\r\n"
              "NOSUCH,2,2,\"Pallet 3, damaged\",\"unknown product \"\"NOSUCH\"\"\"\r\n"
              "GADGET,-1,2,,QUANTITY -1 is not above zero at 2 decimal places\r\n");
    // Mends the two rejects in place: "NOSUCH" becomes "WIDGET" and quantity -1 becomes 1, leaving
    // the REASON column as it is.
    std::string mended = ReadWholeFile(options.rejects).value();
    mended.replace(mended.find("NOSUCH,"), 6, "WIDGET");
    mended.replace(mended.find("GADGET,-1"), 9, "GADGET,1");
    // A new CSV path gets its own journal, and a new rejects path keeps the first rejects file
    // intact.
    file_ = home_ / "mended.csv";
    options.rejects = home_ / "rejects-again.csv";
    Outcome second = Run(mended, options);
    ASSERT_TRUE(second.summary.ok()) << second.summary.error();
    EXPECT_EQ(second.summary->posted, 2u);
    EXPECT_EQ(second.summary->refused, 0u);
    // The rejects file is written even when nothing is refused, holding only the header and
    // REASON.
    EXPECT_EQ(ReadWholeFile(options.rejects).value(),
              "stock_code,QUANTITY,TOTAL_COST,DETAILS,REASON\r\n");
    // One posting from the first run and both mended lines.
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), 3);
    // Refused again, a line of a rejects file gets its new reason in the same column.
    ASSERT_TRUE(WriteWholeFile(file_,
                               "STOCK_CODE,REASON,QUANTITY,TOTAL_COST\n"
                               "WIDGET,\"old, reason\",0,1\n")
                    .ok());
    // file_ is rewritten with lines the journal never saw, so it is removed to keep the run from
    // stopping on a changed file.
    std::filesystem::remove(Journal());
    ASSERT_TRUE(RunAgain(options).summary.ok());
    // With REASON already among the columns, the new reason replaces the old one in that column
    // instead of adding another, and the output ends its rows in CR LF though the input used LF.
    EXPECT_EQ(ReadWholeFile(options.rejects).value(),
              "STOCK_CODE,REASON,QUANTITY,TOTAL_COST\r\n"
              "WIDGET,QUANTITY 0 is not above zero at 2 decimal places,0,1\r\n");
}

// A killed run leaves its group pending, each line with its key: the rerun asks the company for
// each key, and a line an older journal left pending by its number is asked for by that.
TEST_F(BatchTest, PendingLineIsPostedOnlyWhenTheCompanyLacksIt) {
    // Each line carries a SALE_PRICE, so the price check at the end shows which lines were posted.
    const std::string csv =
        "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\n"
        "WIDGET,1,1,5\n"
        "GADGET,2,2,6\n";
    ASSERT_TRUE(WriteWholeFile(file_, csv).ok());
    Result<AdjustmentFile> file = ReadAdjustmentFile(csv);
    ASSERT_TRUE(file.ok());
    // The company already holds the first line under its key, as if the run died after its
    // commit; the second line's key never reached it.
    ASSERT_TRUE(library_.Connect());
    // Posts WIDGET with the key the journal will name, just as the batch would have before dying.
    AdjustmentOptions marked;
    marked.posting_key = "tag-first";
    ASSERT_TRUE(PostAdjustmentIn(PostingContextOf(library_.values, library_.store), "WIDGET", 1, 1,
                                 5, marked));
    library_.Disconnect();
    {
        // Writes the state of a run killed inside a group: both lines pending under their keys,
        // nothing marked as posted.
        Result<BatchJournal> journal = BatchJournal::Open(Journal(), CacheTag(folder_.string()),
                                                          folder_.string(), file->lines);
        ASSERT_TRUE(journal.ok()) << journal.error();
        journal->SetPending(0, "tag-first");
        journal->SetPending(1, "tag-second");
        ASSERT_TRUE(journal->Save().ok());
    }
    // While the company cannot answer the question, nothing is guessed: the run stops with the
    // reason, exit 2, and the journal keeps both lines pending.
    auto change = [&](const char* sql) {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db->Exec(sql).ok()) << sql;
    };
    // Renaming the key column keeps the company from answering whether a key is present.
    change("ALTER TABLE stock_tran RENAME COLUMN posting_key TO lost_key");
    const std::string pending = ReadWholeFile(Journal()).value();
    Outcome unanswered = RunAgain();
    ASSERT_FALSE(unanswered.summary.ok());
    EXPECT_EQ(unanswered.Status(), 2);
    EXPECT_NE(unanswered.summary.error().find("the company cannot be reached: "), std::string::npos)
        << unanswered.summary.error();
    // The failed run left the journal byte for byte as it was.
    EXPECT_EQ(ReadWholeFile(Journal()).value(), pending);
    // Gives the column its name back so the next run can look the keys up.
    change("ALTER TABLE stock_tran RENAME COLUMN lost_key TO posting_key");

    Outcome outcome = RunAgain();
    ASSERT_TRUE(outcome.summary.ok()) << outcome.summary.error();
    EXPECT_EQ(outcome.out,
              Lines({"line 2: already posted as AI000001 (found in the company after an "
                     "interrupted run)",
                     "line 3: AI000002 posted GADGET 2.00 @ 1.00"}));
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran WHERE stock_code = 'WIDGET'"), 1);
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran WHERE stock_code = 'GADGET'"), 1);
    // GADGET's total of 2 over 2 units gives a last purchase price of 1, and its sale price of 6
    // applies; WIDGET's 1 and 5 come from the direct posting.
    EXPECT_EQ(Prices(), Lines({"WIDGET 1 5", "GADGET 1 6"}));

    // An older journal's pending line, named by its reference number.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(file->lines[1].fingerprint));
    // Reference 2 is GADGET's line in the company from the run above; reference 7 was never used.
    for (int number : {2, 7}) {
        SCOPED_TRACE(number);
        // Hashes the first line's fingerprint one byte at a time, low byte first, with the
        // xor-then-multiply steps and constants written here, giving the hash for the posted row
        // below.
        std::uint64_t first = 14695981039346656037ULL;
        for (int i = 0; i < 8; ++i) {
            first ^= (file->lines[0].fingerprint >> (8 * i)) & 0xFF;
            first *= 1099511628211ULL;
        }
        char first_hash[17];
        std::snprintf(first_hash, sizeof first_hash, "%016llx",
                      static_cast<unsigned long long>(first));
        ASSERT_TRUE(WriteWholeFile(Journal(), "torvadin-batch journal 1\ncompany " +
                                                  CacheTag(folder_.string()) + " x\nposted 2 1 1 " +
                                                  first_hash + "\npending 3 1 " +
                                                  std::to_string(number) + " " + hash + "\n")
                        .ok());
        Outcome older = RunAgain();
        ASSERT_TRUE(older.summary.ok()) << older.summary.error();
        // AI000002 is GADGET's line in the company; AI000007 never reached it, so it posts now.
        EXPECT_EQ(older.summary->posted, number == 2 ? 0u : 1u) << older.out;
        EXPECT_EQ(older.summary->already_posted, number == 2 ? 2u : 1u) << older.out;
    }
    // One GADGET from the rerun above, and one more from the pass with reference 7.
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran WHERE stock_code = 'GADGET'"), 2);
}

// The run is killed without warning at random points, again and again, and run once more each
// time: in the end every line is in the company exactly once.
TEST_F(BatchTest, RunKilledAtRandomPointsPostsEveryLineExactlyOnce) {
    // Forty lines with group_size 7 give the kills many points that fall inside a group and
    // between groups.
    constexpr int kLines = 40;
    std::string csv = "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\n";
    // Each line has a quantity of its own, so its postings can be counted in the company.
    for (int i = 1; i <= kLines; ++i) {
        // Line i posts i units at a total cost of 2i, so each unit cost is 2 and the sale price is
        // i; odd lines go to WIDGET and even lines to GADGET.
        csv += std::string(i % 2 ? "WIDGET," : "GADGET,") + std::to_string(i) + "," +
               std::to_string(2 * i) + "," + std::to_string(i) + "\n";
    }
    ASSERT_TRUE(WriteWholeFile(file_, csv).ok());
    // The numbers wrap during the runs, and once are set back by hand, so lines of the file get
    // equal references: a line is known by its key, never by its reference.
    auto set_counter = [&](int last) {
        auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(folder_).string(),
                                               db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(
            db->Exec(("UPDATE setup SET last_adjustment_in = " + std::to_string(last)).c_str())
                .ok());
    };
    // 999985 is 15 below a million, so within forty lines the six-digit references (as in
    // AI000001) pass 999999 and wrap.
    set_counter(999985);
    // A fixed seed makes the kill points repeat from one test run to the next.
    std::mt19937 random(20261212);
    int killed = 0;
    constexpr int kKills = 30;
    // Thirty runs killed (or finished first, when the kill comes late), then one left alone.
    for (int attempt = 0; attempt <= kKills; ++attempt) {
        // Setting the counter back halfway makes later postings take references already used
        // earlier in the test.
        if (attempt == kKills / 2) set_counter(999985);
        bool kill_it = attempt < kKills;
        // The child writes one byte to this pipe for each progress report, and the parent counts
        // them to choose when to kill it.
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        // Each child opens its own settings store and Library over the same files, as a separate
        // run of the program would.
        pid_t child = ovrin::testing::StartChild([&] {
            close(progress[0]);
            auto store = registry::SettingsStore::Open(home_ / "config/settings.db");
            if (!store) return 3;
            ovrin::testing::RecordingPrompts prompts;
            Library library(std::move(store).value(), sdo::Installation(home_ / "install"),
                            prompts);
            library.values = library_.values;
            BatchReport report;
            report.progress = [&](std::size_t, std::size_t) {
                char tick = 1;
                (void)!write(progress[1], &tick, 1);
            };
            BatchOptions options;
            // Lines are posted in groups of seven, so a kill can fall inside a group that is still
            // pending.
            options.group_size = 7;
            Result<BatchSummary> summary = RunAdjustmentBatch(
                library.Company(), library.installation, library.store, file_, options, report);
            return summary ? summary->ExitStatus() : 2;
        });
        // The parent closes its write end so the read end reaches end of file once the child
        // exits; otherwise the loop for the last attempt would wait forever.
        close(progress[1]);
        if (kill_it) {
            // After a random count of lines, and a random moment more.
            int lines = std::uniform_int_distribution<int>(0, kLines)(random);
            char tick;
            // Stops early if the child ends before the chosen count, since read then returns 0.
            for (int seen = 0; seen < lines && read(progress[0], &tick, 1) == 1; ++seen) {
            }
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
            // SIGKILL cannot be caught, so the child stops at once, between or inside its writes
            // to the company.
            kill(child, SIGKILL);
        } else {
            char tick;
            // The last attempt is left alone, and reading until end of file waits for it to
            // finish.
            while (read(progress[0], &tick, 1) == 1) {
            }
        }
        close(progress[0]);
        int status = ovrin::testing::WaitChild(child);
        // A status of -1 counts as killed; any other status must be 0, since a kill that comes
        // after a child finished leaves a normal exit.
        if (kill_it && status == -1) {
            ++killed;
        } else {
            ASSERT_EQ(status, 0) << "a run that was not killed ended with " << status;
        }
    }
    // At least one kill must have landed, or the test showed nothing about restarting.
    EXPECT_GT(killed, 0);
    // Forty postings with forty distinct quantities and forty distinct keys: every line exactly
    // once.
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), kLines);
    EXPECT_DOUBLE_EQ(Query("SELECT count(DISTINCT quantity) FROM stock_tran"), kLines);
    EXPECT_DOUBLE_EQ(Query("SELECT count(DISTINCT posting_key) FROM stock_tran"), kLines);
    // Stock moved by each line once: WIDGET has the odd quantities, GADGET the even ones.
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'WIDGET'"), 400);
    // Stock moved once per line: 1 + 3 + … + 39 = 400 for WIDGET and 2 + 4 + … + 40 = 420 for
    // GADGET.
    EXPECT_DOUBLE_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'GADGET'"), 420);
    // Every posting's cost is 2, and the quantity's parity matches its product: odd for WIDGET,
    // where the comparison is 1, even for GADGET, where it is 0.
    EXPECT_DOUBLE_EQ(
        Query("SELECT count(*) FROM stock_tran WHERE cost_price != 2 OR quantity % 2 != "
              "(stock_code = 'WIDGET')"),
        0);
    // The last line's prices stand.
    EXPECT_EQ(Prices(), Lines({"WIDGET 2 39", "GADGET 2 40"}));
    // A rerun after all that finds every line already posted and posts nothing new.
    Outcome rerun = RunAgain();
    ASSERT_TRUE(rerun.summary.ok()) << rerun.summary.error();
    EXPECT_EQ(rerun.summary->already_posted, static_cast<std::size_t>(kLines));
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), kLines);
}

// The window posting through PostAdjustmentIn while the batch runs, from one settings store (one
// user on one computer) and from two (two computers): no reference is used twice.
TEST_F(BatchTest, WindowAndBatchTakingNumbersAtOnceNeverShareAReference) {
    // The window posts WIDGET and the batch GADGET, so each side's postings can be told apart.
    constexpr int kWindowPostings = 60;
    constexpr int kBatchLines = 120;
    std::string csv = "STOCK_CODE,QUANTITY,TOTAL_COST\n";
    for (int i = 0; i < kBatchLines; ++i)
        csv += "GADGET,1,1\n";
    ASSERT_TRUE(WriteWholeFile(file_, csv).ok());
    ovrin::testing::TempHome other_home;
    // The first pass shares the batch's settings store, the second uses a store in another home
    // folder.
    const std::filesystem::path stores[] = {home_ / "config/settings.db",
                                            other_home / "config/settings.db"};
    for (const std::filesystem::path& window_store : stores) {
        SCOPED_TRACE(window_store.string());
        // Without this the second pass's batch would find every line posted in the first pass and
        // post nothing.
        std::filesystem::remove(Journal());
        // Both children block reading this pipe; once the parent closes its ends, every write end
        // is gone, the reads return, and the two start at the same moment.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        // The lambda copies the store path, user and body, since the child runs after this call
        // returns.
        auto start = [&](const std::filesystem::path& store_file, const char* user,
                         std::function<int(Library&)> body) {
            return ovrin::testing::StartChild([&, store_file, user, body] {
                close(go[1]);
                auto store = registry::SettingsStore::Open(store_file);
                if (!store) return 3;
                ovrin::testing::RecordingPrompts prompts;
                Library library(std::move(store).value(), sdo::Installation(home_ / "install"),
                                prompts);
                library.values = library_.values;
                library.values.Session.SageUserName = user;
                char byte;
                (void)!read(go[0], &byte, 1);  // both start together
                return body(library);
            });
        };
        // The window connects and disconnects around each posting, taking a reference every time,
        // with exit codes 4 and 5 telling a failed connect from a failed post.
        pid_t window = start(window_store, "CLERK1", [](Library& library) {
            for (int i = 0; i < kWindowPostings; ++i) {
                if (!library.Connect()) return 4;
                bool posted = PostAdjustmentIn(PostingContextOf(library.values, library.store),
                                               "WIDGET", 1, 1, 1)
                                  .posted;
                library.Disconnect();
                if (!posted) return 5;
            }
            return 0;
        });
        // The batch child runs as MANAGER against the first store in both passes.
        pid_t batch = start(home_ / "config/settings.db", "MANAGER", [&](Library& library) {
            Result<BatchSummary> summary = RunAdjustmentBatch(
                library.Company(), library.installation, library.store, file_, {}, {});
            return summary ? summary->ExitStatus() : 2;
        });
        close(go[0]);
        close(go[1]);  // lets both go
        EXPECT_EQ(ovrin::testing::WaitChild(window), 0);
        EXPECT_EQ(ovrin::testing::WaitChild(batch), 0);
    }
    // Two passes of 60 window postings and 120 batch lines: 360 transactions, and 360 distinct
    // references when no number is used twice.
    constexpr int kAll = 2 * (kWindowPostings + kBatchLines);
    EXPECT_DOUBLE_EQ(Query("SELECT count(*) FROM stock_tran"), kAll);
    EXPECT_DOUBLE_EQ(Query("SELECT count(DISTINCT reference) FROM stock_tran"), kAll);
}

}  // namespace
}  // namespace ovrin
