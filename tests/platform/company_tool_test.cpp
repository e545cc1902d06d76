/*
 * Tests for the CSV reader, the product import built on it, barcode lookup, company schema
 * upgrades, the demo installation and INI values. The CSV tests check that ParseCsv, the
 * incremental CsvParser (Feed, then Finish, then draining with HasRecord and TakeRecord) and
 * ForEachCsvRecord give the same records and errors for the same text, however it is split.
 * ImportTest gives each test a fresh company on each backend and checks outcomes three ways: by
 * the CSV listing, by raw SQL counts through QueryNumber, or by connecting a workspace as MANAGER
 * and reading through record objects. The upgrade tests first take a company back to an older
 * layout with raw SQL, then check that reading leaves it alone and that a change brings it up to
 * date.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "company_fixture.h"
#include "demo/demo_installation.h"
#include "demo/product_generator.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/csv.h"
#include "platform/sdo/ini_file.h"
#include "platform/sdo/installation.h"
#include "platform/sdo/product_barcodes.h"
#include "platform/sdo/server_company.h"
#include "platform/sdo/setup_data.h"
#include "platform/sdo/stock_barcode.h"
#include "platform/sdo/stock_record.h"
#include "test_support/answer.h"
#include "test_support/engine_results.h"

namespace ovrin::sdo {
namespace {
using ovrin::testing::Made;

using demo::GenerateProducts;
using demo::InstallDemo;
using demo::kDemoVersion;
using demo::MakeProducts;

TEST(CsvTest, ParsesQuotedFieldsAndReportsLines) {
    auto records = ParseCsv(
        "STOCK_CODE,DESCRIPTION\r\n"
        "A1,\"Comma, inside\"\r\n"
        "\r\n"
        "A2,\"Quote \"\"here\"\" and\nline break\"\n"
        "A3,\n"
        "A4,last");
    ASSERT_TRUE(records.ok()) << records.error();
    ASSERT_EQ(records->size(), 5u);
    EXPECT_EQ(records->at(1).fields, (std::vector<std::string>{"A1", "Comma, inside"}));
    EXPECT_EQ(records->at(2).line, 4u);
    EXPECT_EQ(records->at(2).fields[1], "Quote \"here\" and\nline break");
    EXPECT_EQ(records->at(3).line, 6u);
    EXPECT_EQ(records->at(3).fields, (std::vector<std::string>{"A3", ""}));
    EXPECT_EQ(records->at(4).fields[1], "last");

    // Each is refused: a quote left open at the end, a quote inside an unquoted field, and text
    // after a closing quote.
    for (const char* bad : {"a,\"never closed\n", "a,b\"c\n", "a,\"x\"y\n"}) {
        EXPECT_FALSE(ParseCsv(bad).ok()) << bad;
    }
    // CsvField must quote whatever needs it so that parsing gives the field back unchanged,
    // including surrounding blanks and the empty field.
    for (const std::string field : {"plain", "with,comma", "with \"quote\"", " padded ", ""}) {
        auto back = ParseCsv("x," + CsvField(field) + "\n");
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back->at(0).fields[1], field);
    }

    // A byte order mark is dropped at the start of the text only; elsewhere it is a character.
    auto marked = ParseCsv(
        "\xEF\xBB\xBFSTOCK_CODE\n\xEF\xBB\xBF"
        "A\n");
    ASSERT_TRUE(marked.ok());
    EXPECT_EQ(marked->at(0).fields[0], "STOCK_CODE");
    // Dropping the mark does not shift the line count.
    EXPECT_EQ(marked->at(0).line, 1u);
    EXPECT_EQ(marked->at(1).fields[0],
              "\xEF\xBB\xBF"
              "A");
}

// A file arrives in pieces of any size: where a piece ends (inside a quote, between CR and LF,
// inside the byte order mark) changes nothing of what is read.
TEST(CsvTest, TextReadInPiecesReadsAsTheWhole) {
    // The texts put cut points in awkward places: inside quotes, between CR and LF, inside a full
    // or partial byte order mark, after a lone CR, and inside text that ends in an error.
    const std::string texts[] = {
        "STOCK_CODE,DESCRIPTION\r\nA1,\"Comma, inside\"\r\n\r\nA2,\"Quote "
        "\"\"here\"\"\nbreak\"\nA3,",
        "\xEF\xBB\xBF"
        "CODE\r\nA\rB\r",
        "\xEF\xBB"
        "X\n",
        "\xEF",
        "a,\"never closed\n",
        "a,\"x\"y\n",
        "a\n\"b\"\r\r\n",
    };
    // Feeds the pieces until the first failure, then Finish, then drains whatever records were
    // completed, so the result shows an error and any records read before it in one string; each
    // record shows its line, its begin and end byte offsets, and its fields.
    auto read = [](const std::vector<std::string_view>& pieces) {
        CsvParser parser;
        Status status;
        for (std::string_view piece : pieces) {
            // Once a Feed fails, later pieces are not fed, so the first error is the one kept.
            if (status) status = parser.Feed(piece);
        }
        if (status) status = parser.Finish();
        std::string seen = status ? "" : "error " + status.error();
        while (parser.HasRecord()) {
            CsvRecord record = parser.TakeRecord();
            seen += std::to_string(record.line) + "@" + std::to_string(record.begin) + "-" +
                    std::to_string(record.end) + ":";
            for (const std::string& field : record.fields)
                seen += "[" + field + "]";
            seen += "\n";
        }
        return seen;
    };
    for (const std::string& text : texts) {
        const std::string whole = read({text});
        // Every two-piece split, from an empty first piece (cut 0) to an empty second piece (cut
        // equal to the size).
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::string_view view(text);
            EXPECT_EQ(read({view.substr(0, cut), view.substr(cut)}), whole)
                << text << " cut " << cut;
        }
        // The hardest split: one byte per Feed.
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes.push_back(std::string_view(text).substr(i, 1));
        EXPECT_EQ(read(bytes), whole) << text;
    }
    // Offsets count bytes of the whole text, end excluded, line break not included: the header
    // "STOCK_CODE,DESCRIPTION" is 10 + 1 + 11 = 22 bytes, so it runs 0-22.
    EXPECT_EQ(read({texts[0]}).substr(0, 35), "1@0-22:[STOCK_CODE][DESCRIPTION]\n2@");
    // The three-byte mark is skipped, so CODE runs 3-7; after CR LF at 7 and 8 the next record
    // starts at 9, and lone CRs stay inside the field, so A\rB\r is one field running 9-13.
    EXPECT_EQ(read({texts[1]}), "1@3-7:[CODE]\n2@9-13:[A\rB\r]\n");
    // A lone first byte of a byte order mark is data, not a mark.
    EXPECT_EQ(read({texts[3]}), "1@0-1:[\xEF]\n");
    // The error names the line where the quote opened, and no record is given.
    EXPECT_EQ(read({texts[4]}), "error line 1: a quote is never closed");
}

// Read record by record, a text gives what ParseCsv gives, whether it is split in place (no
// quote) or parsed.
TEST(CsvTest, RecordByRecordReadsAsParseCsv) {
    // Cases include blank lines, lone CRs, CRLF, text that is only a byte order mark, empty text,
    // quoted fields and a fault after a quote.
    const std::string texts[] = {
        "CODE,QTY\r\nA,1\r\n\r\nB,2\n,\nC",
        "\xEF\xBB\xBF"
        "CODE\r\nA\rB\r",
        "\xEF\xBB"
        "X\n\n\n",
        "a\n\r\rb\n\r\n,,\n \n",
        "\xEF\xBB\xBF",
        "a\r",
        "",
        "A,\"Comma, inside\"\n\nB,\"two\nlines\"\nC,3",
        "a,\"x\"y\n",
    };
    for (const std::string& text : texts) {
        std::string parsed, each;
        // ParseCsv's records are written as "line:[field]..." for comparison with what the
        // callback sees.
        if (Result<std::vector<CsvRecord>> records = ParseCsv(text)) {
            for (const CsvRecord& record : records.value()) {
                parsed += std::to_string(record.line) + ":";
                for (const std::string& field : record.fields)
                    parsed += "[" + field + "]";
                parsed += "\n";
            }
        } else {
            parsed = "error " + records.error();
        }
        // The callback gets each record's first line and its fields; returning an empty Status
        // continues the reading.
        Status read = ForEachCsvRecord(text, [&](std::size_t line, auto fields) -> Status {
            each += std::to_string(line) + ":";
            for (std::string_view field : fields)
                each += "[" + std::string(field) + "]";
            each += "\n";
            return {};
        });
        // On failure only the error is compared, matching the parsed side, which holds nothing but
        // the error.
        if (!read) each = "error " + read.error();
        EXPECT_EQ(each, parsed) << text;
    }

    // The first refusal of a record stops the reading and is what it gives.
    int taken = 0;
    Status stopped = ForEachCsvRecord("a\nb\nc\n", [&](std::size_t line, auto) -> Status {
        ++taken;
        if (line == 2) return Error{"no b"};
        return {};
    });
    EXPECT_EQ(stopped.error(), "no b");
    EXPECT_EQ(taken, 2);
}

// Each test gets a new company named "Import Ltd"; if the base fixture skipped the test (its
// backend is unavailable), no company is made.
class ImportTest : public ovrin::testing::CompanyTest {
  protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped()) return;
        CompanyDefinition definition;
        definition.name = "Import Ltd";
        MakeCompany(definition, {});
    }
    // Exports every product with WriteProductsCsv so a test can compare the whole stored state as
    // text.
    std::string Listing() {
        std::ostringstream out;
        EXPECT_TRUE(WriteProductsCsv(folder_, out).ok());
        return out.str();
    }
};

TEST_P(ImportTest, ACompanyOfTheLayoutBeforeBarcodesGainsThemWhenOpenedForAChange) {
    {
        auto db = OpenCompany(folder_, Access::Write);
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_TRUE((*db)
                        ->Exec(OnServer() ? "DROP TABLE barcode; ALTER TABLE stock_tran DROP COLUMN"
                                            " lot, DROP COLUMN expiry;"
                                            " ALTER TABLE setup DROP COLUMN price_rule;"
                                            " UPDATE company_schema SET version = 4"
                                          : "DROP TABLE barcode; ALTER TABLE stock_tran DROP COLUMN"
                                            " lot; ALTER TABLE stock_tran DROP COLUMN expiry;"
                                            " ALTER TABLE setup DROP COLUMN price_rule;"
                                            " PRAGMA user_version=4")
                        .ok());
    }
    // Opened only to read, it is not upgraded, and it has no barcodes.
    auto none = ListBarcodes(folder_);
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_TRUE(none->empty());
    // An import is a change, so it opens the company for writing and upgrades it before adding the
    // barcode.
    auto added = ImportProductsCsv(folder_, "STOCK_CODE,BARCODE\nW1,96385074\n");
    ASSERT_TRUE(added.ok()) << added.error();
    // After the upgrade the version is the current one for the backend in use.
    EXPECT_DOUBLE_EQ(
        QueryNumber(OnServer() ? "SELECT version FROM company_schema" : "PRAGMA user_version"),
        OnServer() ? kServerSchemaVersion : kCompanySchemaVersion);
    // The 8-digit barcode is stored zero-padded to 14 digits: six zeros in front of "96385074".
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT count(*) FROM barcode WHERE barcode = '00000096385074'"),
                     1);
    // Stock transactions from before the upgrade get no lot or expiry.
    EXPECT_DOUBLE_EQ(
        QueryNumber("SELECT count(*) FROM stock_tran WHERE lot IS NOT NULL OR expiry IS NOT NULL"),
        0);
}

// A company of the layout before packs and price rules reads as one whose barcodes hold a unit
// each and that has no rule; a change brings it up to date and keeps its barcodes.
TEST_P(ImportTest, ACompanyOfTheLayoutBeforePacksReadsAsUnitsUntilChanged) {
    // The barcode is imported first so that it exists when the company is taken back to layout 5
    // (no pack_qty, no price_rule).
    ASSERT_TRUE(ImportProductsCsv(folder_, "STOCK_CODE,BARCODE\nW1,96385074\n").ok());
    {
        auto db = OpenCompany(folder_, Access::Write);
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_TRUE((*db)
                        ->Exec(OnServer() ? "ALTER TABLE barcode DROP COLUMN pack_qty;"
                                            " ALTER TABLE setup DROP COLUMN price_rule;"
                                            " UPDATE company_schema SET version = 5"
                                          : "ALTER TABLE barcode DROP COLUMN pack_qty;"
                                            " ALTER TABLE setup DROP COLUMN price_rule;"
                                            " PRAGMA user_version=5")
                        .ok());
    }
    // A read of the old layout does not upgrade it, yet it reports pack 1 and an empty rule.
    auto old = ListBarcodes(folder_);
    ASSERT_TRUE(old.ok()) << old.error();
    ASSERT_EQ(old->size(), 1u);
    EXPECT_EQ(old->at(0).pack, 1);
    auto rule = ReadPriceRule(folder_);
    ASSERT_TRUE(rule.ok()) << rule.error();
    EXPECT_EQ(rule.value(), "");
    // Setting the rule is a change, so the company is upgraded here; the old barcode keeps pack 1
    // and the new one holds 12.
    ASSERT_TRUE(SetPriceRule(folder_, "markup=25").ok());
    EXPECT_EQ(ReadPriceRule(folder_).value(), "markup=25");
    ASSERT_TRUE(AddBarcode(folder_, "W1", "10036000291459", 12).ok());
    auto now = ListBarcodes(folder_, "W1");
    ASSERT_TRUE(now.ok()) << now.error();
    ASSERT_EQ(now->size(), 2u);
    EXPECT_EQ(now->at(0).pack, 1);
    EXPECT_EQ(now->at(1).pack, 12);
    // The sign-in reads the rule with the rest of the set-up.
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
    auto setup = Made(workspace.CreateObjectAs<SetupData>("SetupData"));
    ASSERT_TRUE(setup && setup->Read().ok());
    EXPECT_EQ(setup->Get(field::kPriceRule)->ToText(), "markup=25");
    // SavePriceRule both changes the loaded field and writes the company, as the following read
    // shows.
    ASSERT_TRUE(setup->SavePriceRule("markup=30 step=0.05").ok());
    EXPECT_EQ(setup->Get(field::kPriceRule)->ToText(), "markup=30 step=0.05");
    EXPECT_EQ(ReadPriceRule(folder_).value(), "markup=30 step=0.05");
}

// A scan asks the company whose barcode it is: a GTIN in any of its lengths, any barcode in
// either case; a text the company could not hold as a barcode names nobody. Each barcode tells
// the units of its box: a case's, the case.
TEST_P(ImportTest, AScannedBarcodeNamesTheProductThatHasIt) {
    // LAMP lists its UPC-A and the same item's 13-digit form, and Kit-9 twice in two cases. In
    // BARCODE_QTY "|6||6" the four places read 1, 6, 1 and 6, so each repeat carries the same
    // units and is merged. DESK has a unit barcode and a box of 12.
    auto added = ImportProductsCsv(folder_,
                                   "STOCK_CODE,BARCODE,BARCODE_QTY\n"
                                   "LAMP,036000291452|Kit-9|0036000291452|kit-9,|6||6\n"
                                   "DESK,5012345678900|15012345678907,1|12\n");
    ASSERT_TRUE(added.ok()) << added.error();
    // A barcode written twice for one product, in two lengths or cases, is kept once.
    auto lamp = ListBarcodes(folder_, "LAMP");
    ASSERT_TRUE(lamp.ok()) << lamp.error();
    ASSERT_EQ(lamp->size(), 2u);
    // Of the two spellings, the first one written is the one kept.
    EXPECT_EQ(lamp->at(1).barcode, "Kit-9");
    EXPECT_EQ(lamp->at(1).pack, 6);
    ASSERT_TRUE(AddBarcode(folder_, "LAMP", "95012345678903", 24).ok());
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
    auto barcodes = Made(workspace.CreateObjectAs<StockBarcode>("StockBarcode"));
    ASSERT_TRUE(barcodes);
    struct Case {
        const char* scanned;
        const char* owner;
        std::int64_t pack = 1;
    };
    const Case cases[] = {
        {.scanned = "036000291452", .owner = "LAMP"},      // UPC-A
        {.scanned = "0036000291452", .owner = "LAMP"},     // the same item's EAN-13
        {.scanned = " 00036000291452 ", .owner = "LAMP"},  // its GTIN-14, blanks around
        {.scanned = "KIT-9", .owner = "LAMP", .pack = 6},  // as the search box types it
        {.scanned = "95012345678903", .owner = "LAMP", .pack = 24},
        {.scanned = "5012345678900", .owner = "DESK"},
        {.scanned = "15012345678907", .owner = "DESK", .pack = 12},
        {.scanned = "5012345678901", .owner = ""},  // a wrong check digit names nobody
        {.scanned = "96385074", .owner = ""},
        {.scanned = "LAMP", .owner = ""},  // a code is no barcode
        {.scanned = "", .owner = ""},
    };
    // An unknown or unusable text is not an error: OwnerOf succeeds with an empty stock code and
    // pack 1.
    for (const Case& c : cases) {
        Result<BarcodeOwnerOf> owner = barcodes->OwnerOf(c.scanned);
        ASSERT_TRUE(owner.ok()) << c.scanned << ": " << owner.error();
        EXPECT_EQ(owner->stock_code, c.owner) << c.scanned;
        EXPECT_EQ(owner->pack, c.pack) << c.scanned;
    }
    // Barcodes differing only in case are one barcode.
    Status taken = AddBarcode(folder_, "DESK", "KIT-9");
    ASSERT_FALSE(taken.ok());
    // The refusal names the barcode as written in this call and the product that already owns it.
    EXPECT_EQ(taken.error(), "the barcode KIT-9 belongs to LAMP");
    EXPECT_FALSE(AddBarcode(folder_, "DESK", "04012345678901", 0).ok());
}

// Header names match in any case and any order; columns the file leaves out get defaults, and the
// result counts the products added.
TEST_P(ImportTest, GoodFileIsImportedWhole) {
    auto added = ImportProductsCsv(folder_,
                                   "description,STOCK_CODE,SALES_PRICE,WEB_PUBLISH\n"
                                   "\"Widget, blue; 'x'\",W1,12.5,1\n"
                                   "Caf\xC3\xA9 cr\xC3\xA8me,W2,,0\n");
    ASSERT_TRUE(added.ok()) << added.error();
    EXPECT_EQ(added.value(), 2u);
    // The listing has a fixed column order and CRLF line ends, quotes only the field holding a
    // comma, turns the empty SALES_PRICE into 0 and keeps the UTF-8 text as given.
    EXPECT_EQ(Listing(),
              "STOCK_CODE,DESCRIPTION,SALES_PRICE,LAST_PURCHASE_PRICE,CUSTOM_1,CUSTOM_2,CUSTOM_3,"
              "WEB_PUBLISH,QTY_IN_STOCK\r\n"
              "W1,\"Widget, blue; 'x'\",12.5,0,,,,1,0\r\n"
              "W2,Caf\xC3\xA9 cr\xC3\xA8me,0,0,,,,0,0\r\n");
}

// Every case fails, and because nothing is stored unless the whole file is good, the stock table
// stays empty afterwards.
TEST_P(ImportTest, BadRowIsReportedByLineAndNothingIsImported) {
    struct Case {
        std::string csv;
        std::string says;
    };
    const std::string header = "STOCK_CODE,DESCRIPTION\nA,fine\n";
    // Twenty-nine letters and two two-byte UTF-8 characters make 31 characters in 33 bytes, so the
    // limit is counted in characters; the 30-character code in the next test is accepted.
    const std::string code_31 = std::string(29, 'C') + "\xC3\xA9\xC3\xA9";
    const Case cases[] = {
        {"STOCK_CODE,COLOUR\nA,red\n", "line 1: unknown field COLOUR"},
        {"DESCRIPTION\nx\n", "line 1: the header has no STOCK_CODE"},
        {"STOCK_CODE,description,DESCRIPTION\nA,x,y\n",
         "line 1: the field DESCRIPTION is named twice"},
        {"STOCK_CODE,Stock_Code\nA,A\n", "line 1: the field STOCK_CODE is named twice"},
        {"STOCK_CODE,CUSTOM_3,SALES_PRICE\nA,,1\nB,\"two\nlines\",2\nC,,cheap\n",
         "line 5: SALES_PRICE is not a number"},
        {"STOCK_CODE,DESCRIPTION\nA,x\nB\n", "line 3: has 1 fields"},
        {"STOCK_CODE\nA\n,\n", "line 3: has 2 fields"},
        {"STOCK_CODE\nA\n\"\"\n", "line 3: STOCK_CODE is empty"},
        {"STOCK_CODE\nA\n\"   \"\n", "line 3: STOCK_CODE is empty"},
        // The first fault in the file is told, though a later one spoils the text read with it.
        {"STOCK_CODE\n\"\"\nB\nC\"x\n", "line 2: STOCK_CODE is empty"},
        {"STOCK_CODE\nA\nB\na\n", "line 4: the stock code a already exists"},
        {"STOCK_CODE\nA\nB\n  a \n", "line 4: the stock code a already exists"},
        {"STOCK_CODE\n" + code_31 + "\n", "line 2: STOCK_CODE is longer than 30 characters"},
        // Control characters, each with the line its record starts on.
        {header + "B,\"two\nlines\"\n", "line 3: DESCRIPTION holds a control character (0x0A)"},
        {header + "B,\"carriage\rreturn\"\n",
         "line 3: DESCRIPTION holds a control character (0x0D)"},
        {header + "\"B\nB\",x\nC,x\n", "line 3: STOCK_CODE holds a control character (0x0A)"},
        {header + "B\tB,x\n", "line 3: STOCK_CODE holds a control character (0x09)"},
        {header + "\tB,x\n", "line 3: STOCK_CODE holds a control character (0x09)"},
        {header + "B,rub\x7Fout\n", "line 3: DESCRIPTION holds a control character (0x7F)"},
        {header + std::string("B,nul\0here\n", 11),
         "line 3: DESCRIPTION holds a control character (0x00)"},
        {header + "B,bell\x07\n", "line 3: DESCRIPTION holds a control character (0x07)"},
        // Text that is not UTF-8: Latin-1, a broken pair, an overlong slash, a surrogate, a
        // value past U+10FFFF and a character cut short at the end of the field.
        {header + "B,Caf\xE9\n", "line 3: DESCRIPTION is not valid UTF-8"},
        {header + "\xC3\x28,x\n", "line 3: STOCK_CODE is not valid UTF-8"},
        {header + "B,\xC0\xAF\n", "line 3: DESCRIPTION is not valid UTF-8"},
        {header + "B\xED\xA0\x80,x\n", "line 3: STOCK_CODE is not valid UTF-8"},
        {header + "B,\xF4\x90\x80\x80\n", "line 3: DESCRIPTION is not valid UTF-8"},
        {header + "B,euro \xE2\x82\n", "line 3: DESCRIPTION is not valid UTF-8"},
        // The units of each barcode's box, in BARCODE's places.
        {"STOCK_CODE,BARCODE,BARCODE_QTY\nA,X1|X2,6\n",
         "line 2: BARCODE_QTY has 1 figures for 2 places of BARCODE"},
        {"STOCK_CODE,BARCODE_QTY\nA,6\n", "line 2: BARCODE_QTY gives a figure for no barcode"},
        {"STOCK_CODE,BARCODE,BARCODE_QTY\nA,X1||X2,1|6|1\n",
         "line 2: BARCODE_QTY gives a figure for no barcode"},
        {"STOCK_CODE,BARCODE,BARCODE_QTY\nA,X1,0\n",
         "line 2: BARCODE_QTY: 0 is not a whole number from 1 to 99999999"},
        {"STOCK_CODE,BARCODE,BARCODE_QTY\nA,X1,1.5\n",
         "line 2: BARCODE_QTY: 1.5 is not a whole number"},
        {"STOCK_CODE,BARCODE,BARCODE_QTY\nA,X1|x1,1|12\n",
         "line 2: BARCODE: X1 is given twice, with two BARCODE_QTY"},
    };
    for (const Case& c : cases) {
        auto added = ImportProductsCsv(folder_, c.csv);
        ASSERT_FALSE(added.ok()) << c.csv;
        // The message is searched for, not compared, because the error may carry text around it.
        EXPECT_NE(added.error().find(c.says), std::string::npos) << added.error();
    }
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT count(*) FROM stock"), 0);

    // Named by the file when the caller gives its name.
    auto named = ImportProductsCsv(folder_, "STOCK_CODE\n\tA\n", "new.csv");
    ASSERT_FALSE(named.ok());
    EXPECT_EQ(named.error(), "new.csv: line 2: STOCK_CODE holds a control character (0x09)");
}

// A file is added as it is read: in small pieces a long one is whole, and one whose reading
// fails part-way adds nothing, even of the products read before.
TEST_P(ImportTest, AFileIsAddedAsItIsReadAndAFailedReadAddsNothing) {
    // 300 products, one barcode, held by P150.
    std::string csv = "STOCK_CODE,BARCODE\n";
    for (int i = 0; i < 300; ++i)
        csv += "P" + std::to_string(i) + "," + (i == 150 ? "96385074" : "") + "\n";
    // Builds a reader that hands out at most 7 bytes per call and fails once fail_after bytes have
    // been read. At the end of the text it returns 0, so with fail_after one past the size it
    // never fails.
    auto in_pieces = [&](std::size_t fail_after) {
        return [&csv, fail_after, offset = std::size_t{0}](
                   char* buffer, std::size_t size) mutable -> Result<std::size_t> {
            if (offset >= fail_after) return Error{"Could not read in.csv: Input/output error"};
            std::size_t count = std::min({size, std::size_t{7}, csv.size() - offset});
            std::copy_n(csv.data() + offset, count, buffer);
            offset += count;
            return count;
        };
    };
    std::vector<std::size_t> told;
    // Half way through, some products have already been reported to the progress callback, yet
    // none are kept.
    auto failed = ImportProductsCsv(folder_, in_pieces(csv.size() / 2), "in.csv",
                                    [&](std::size_t products) { told.push_back(products); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Could not read in.csv: Input/output error");
    EXPECT_FALSE(told.empty());
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT count(*) FROM stock"), 0);

    told.clear();
    auto added = ImportProductsCsv(folder_, in_pieces(csv.size() + 1), "in.csv",
                                   [&](std::size_t products) { told.push_back(products); });
    ASSERT_TRUE(added.ok()) << added.error();
    EXPECT_EQ(added.value(), 300u);
    // The callback is called once for each product added, with the running count from 1 to 300.
    ASSERT_EQ(told.size(), 300u);
    EXPECT_EQ(told.front(), 1u);
    EXPECT_EQ(told.back(), 300u);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT count(*) FROM stock"), 300);
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT count(*) FROM barcode b JOIN stock s ON s.id = b.stock_id"
                                 " WHERE s.stock_code = 'P150'"),
                     1);
}

// The file has a byte order mark, CRLF line ends, a code padded with blanks, a quoted description
// with blanks and a code of exactly 30 characters.
TEST_P(ImportTest, MarkedFileAndPaddedCodesAreImportedAndFoundByTheirCode) {
    const std::string code_30 = std::string(28, 'C') + "\xC3\xA9\xC3\xA9";
    auto added = ImportProductsCsv(folder_,
                                   "\xEF\xBB\xBFSTOCK_CODE,DESCRIPTION\r\n"
                                   "  W1  ,Padded code\r\n"
                                   "W2,\"  keeps its blanks \"\r\n" +
                                       code_30 + ",Thirty characters\r\n");
    ASSERT_TRUE(added.ok()) << added.error();
    EXPECT_EQ(added.value(), 3u);

    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
    auto records = Made(workspace.CreateObjectAs<StockRecord>("StockRecord"));
    struct Case {
        std::string code;
        std::string description;
    };
    // W1 is found without its blanks, and "w2" finds W2, so codes are looked up without regard to
    // case, while the description keeps its blanks.
    for (const Case& c : {Case{"W1", "Padded code"}, Case{"w2", "  keeps its blanks "},
                          Case{code_30, "Thirty characters"}}) {
        ASSERT_TRUE(records->Set(sdo::field::kStockCode, c.code).ok());
        ASSERT_TRUE(ovrin::testing::Answer(records->Find(false))) << c.code;
        EXPECT_EQ(records->Get(sdo::field::kDescription)->ToText(), c.description);
    }
}

TEST_P(ImportTest, GeneratedProductsAreRepeatableAndVaried) {
    // Calling MakeProducts twice with the same arguments gives the same rows.
    auto first = MakeProducts(500, 7);
    EXPECT_EQ(first.size(), 500u);
    auto again = MakeProducts(500, 7);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].stock_code, again[i].stock_code);
        EXPECT_EQ(first[i].description, again[i].description);
    }
    std::size_t empty = 0, padded = 0, flagged = 0;
    for (const ProductRow& row : first) {
        empty += row.description.empty();
        padded += !row.description.empty() && row.description.front() == ' ';
        // A row counts as flagged when CUSTOM_1 is "Y" or it is published to the web.
        flagged += row.custom_1 == "Y" || row.web_publish == 1;
    }
    EXPECT_GT(empty, 0u);
    EXPECT_GT(padded, 0u);
    EXPECT_GT(flagged, 0u);
    // Made-up texts obey the same rule as imported ones.
    for (const ProductRow& row : MakeProducts(5000, 3)) {
        EXPECT_TRUE(CheckProductText("STOCK_CODE", row.stock_code).ok()) << row.stock_code;
        EXPECT_TRUE(CheckProductText("DESCRIPTION", row.description).ok()) << row.description;
        EXPECT_EQ(row.stock_code.find(' '), std::string::npos) << row.stock_code;
    }
    // Generating twice with the same arguments into the same company still gives 600 distinct
    // codes.
    ASSERT_TRUE(GenerateProducts(folder_, 300, 1).ok());
    ASSERT_TRUE(GenerateProducts(folder_, 300, 1).ok());  // codes continue, never clash
    EXPECT_DOUBLE_EQ(QueryNumber("SELECT count(DISTINCT stock_code) FROM stock"), 600);
}

// Products added in bulk (COPY on a server) keep every character their texts hold, those the
// bulk format itself gives a meaning to included.
TEST_P(ImportTest, BulkRowsKeepTheCharactersOfTheBulkFormat) {
    struct Case {
        const char* code;
        std::string description;
    };
    // Tabs, line breaks, backslashes and the \N sequence all have meanings in PostgreSQL's COPY
    // text format, so each must reach the table as itself.
    const Case cases[] = {
        {"TAB", "left\tright\ttab"},
        {"LINES", "one\ntwo\r\nthree\n"},
        {"SLASH", "C:\\stock\\n not a newline \\N not null \\"},
        {"QUOTES", "\"double\" 'single' `back`"},
        {"ALL", "\\\t\n\r\"'\\."},
        {"EMPTY", ""},
    };
    std::vector<ProductRow> rows;
    for (const Case& c : cases) {
        ProductRow row;
        row.stock_code = c.code;
        row.description = c.description;
        row.custom_3 = c.description;
        // 0.1 + 0.2 is not 0.3 in binary, so its text needs 17 significant digits; the exact
        // compare below fails if any are lost.
        row.sales_price = 0.1 + 0.2;  // a figure whose shortest text is long
        rows.push_back(row);
    }
    Status added = AddProducts(folder_, rows);
    ASSERT_TRUE(added.ok()) << added.error();

    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
    auto records = Made(workspace.CreateObjectAs<StockRecord>("StockRecord"));
    for (const Case& c : cases) {
        ASSERT_TRUE(records->Set(sdo::field::kStockCode, c.code).ok());
        ASSERT_TRUE(ovrin::testing::Answer(records->Find(false))) << c.code;
        EXPECT_EQ(records->Get(sdo::field::kDescription)->ToText(), c.description) << c.code;
        EXPECT_EQ(records->Get(sdo::field::kCustom3)->ToText(), c.description) << c.code;
        EXPECT_EQ(records->Get(sdo::field::kSalesPrice)->ToNumber(), 0.1 + 0.2) << c.code;
    }
}

// Runs every ImportTest case once per backend; OnServer tells the tests which one they are on.
OVRIN_ON_BOTH_BACKENDS(ImportTest);

// Installs the demo twice and requires the second run to leave every file byte-for-byte as the
// first left it.
TEST(InstallationTest, DemoInstallsOnceAndNamesTheDemoCompany) {
    ovrin::testing::TempHome home;
    Installation installation(home / "Sage/Accounts");
    ASSERT_TRUE(InstallDemo(installation).ok());
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
            // Files ending .dta-shm are left out of the comparison.
            if (entry.is_regular_file() && entry.path().extension() != ".dta-shm") {
                files[entry.path().string()] = ReadWholeFile(entry.path()).value();
            }
        }
        return files;
    };
    auto before = snapshot();
    ASSERT_TRUE(InstallDemo(installation).ok());
    EXPECT_EQ(snapshot(), before);

    // The last data path is the demo company's folder with a trailing slash.
    EXPECT_EQ(installation.LastDataPath().value(), installation.DemoCompany().string() + "/");
    EXPECT_EQ(installation.ProgramVersion().value(), kDemoVersion);
    EXPECT_EQ(installation.EngineVersion().value(), kDemoVersion);
    EXPECT_FALSE(installation.IsInstant());
    auto companies = installation.Companies();
    ASSERT_TRUE(companies.ok());
    // Two companies: the demo first, then the practice company.
    ASSERT_EQ(companies->size(), 2u);
    EXPECT_EQ(companies->at(0).name, ReadCompanySummary(installation.DemoCompany())->name);
    EXPECT_EQ(companies->at(1).path, installation.PracticeCompany().string());

    SdoEngine engine;
    Workspace& workspace = engine.Workspaces().Add("MainSpace");
    ASSERT_TRUE(workspace.Connect(installation.DemoCompany().string(), "MANAGER", ""));
    auto records = Made(workspace.CreateObjectAs<StockRecord>("StockRecord"));
    // value_or(-1) makes a failed count fail the check instead of passing.
    EXPECT_GE(records->Count().value_or(-1), 200);
}

// Keys match without regard to case; a write replaces the existing line in place, keeping CRLF and
// the other lines, and a key not yet present is added and can be read back.
TEST(InstallationTest, IniValuesAreReplacedInPlace) {
    ovrin::testing::TempHome home;
    std::filesystem::path ini = home / "SAGE.INI";
    ASSERT_TRUE(WriteWholeFile(ini, "[Sage]\r\nLastDataPath=/old/\r\nother=1\r\n").ok());
    EXPECT_EQ(ReadIniValue(ini, "lastdatapath")->value, "/old/");
    ASSERT_TRUE(WriteIniValue(ini, "lastdatapath", "/new/ACCDATA/").ok());
    // The key takes the spelling used by the write.
    EXPECT_EQ(ReadWholeFile(ini).value(), "[Sage]\r\nlastdatapath=/new/ACCDATA/\r\nother=1\r\n");
    ASSERT_TRUE(WriteIniValue(ini, "VARIANT", "INSTANT").ok());
    EXPECT_EQ(ReadIniValue(ini, "variant")->value, "INSTANT");
    // A missing key is not an error: the read succeeds with found false.
    EXPECT_FALSE(ReadIniValue(ini, "missing")->found);
}

}  // namespace
}  // namespace ovrin::sdo
