// A delivery note booked against the company, on a company file and on a server: its lines
// matched to the products, booked all together once, and refused the second time from any home.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "delivery/delivery_match.h"
#include "delivery/delivery_note.h"
#include "delivery/delivery_posting.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/product_barcodes.h"
#include "posting/adjustment_log.h"
#include "test_support/child_process.h"
#include "test_support/library_fixture.h"
#include "test_support/pg_test_server.h"

namespace ovrin::delivery {
namespace {

class DeliveryPostingTest : public ovrin::testing::LibraryCompanyTest,
                            public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        sdo::CompanyDefinition definition;
        definition.name = "Receiving Ltd";
        definition.users = {{"MANAGER", ""}, {"CLERK", ""}};
        if (GetParam()) {
            Result<std::string> database = ovrin::testing::FreshTestDatabase();
            OVRIN_SKIP_WITHOUT_SERVER(database);
            definition.server = database.value();
        }
        sdo::ProductRow lamp, desk;
        lamp.stock_code = "LAMP";
        lamp.description = "Desk lamp";
        lamp.last_purchase_price = 7.5;
        desk.stock_code = "DESK";
        desk.description = "Oak desk";
        desk.last_purchase_price = 90;
        MakeCompany(definition, {lamp, desk});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(sdo::AddBarcode(folder_, "DESK", "05012345678900").ok());
        ASSERT_TRUE(sdo::AddBarcode(folder_, "DESK", "15012345678907", 12).ok());
    }

    // The note's lines, matched on the library's connection.
    std::vector<MatchedLine> Matched(Library& library, const std::string& text) {
        Result<DeliveryNote> note = ReadDeliveryNote(text);
        EXPECT_TRUE(note) << note.error();
        if (!note) return {};
        EXPECT_TRUE(library.Connect());
        PostingContext context = PostingContextOf(library.values, library.store);
        Result<std::vector<MatchedLine>> matched =
            MatchNote(*context.workspace, note->lines, context.qty_decimals, context.unit_decimals);
        EXPECT_TRUE(matched) << matched.error();
        return matched ? matched.value() : std::vector<MatchedLine>{};
    }

    static std::vector<DeliveredLine> Delivered(const std::vector<MatchedLine>& matched) {
        std::vector<DeliveredLine> lines;
        for (const MatchedLine& line : matched) {
            lines.push_back({line.stock_code, line.description, line.units, line.unit_cost,
                             line.note.lot, line.note.expiry});
        }
        return lines;
    }

    double Number(const std::string& query) {
        auto db = sdo::OpenCompany(folder_, sdo::Access::Read);
        EXPECT_TRUE(db.ok()) << db.error();
        if (!db) return -1;
        Result<db::Statement> statement = (*db)->Prepare(query);
        Result<bool> row = statement ? statement->Step() : Result<bool>(Error{statement.error()});
        EXPECT_TRUE(row && row.value()) << query;
        return row && row.value() ? statement->ColumnDouble(0) : -1;
    }

    const std::string note_ =
        "STOCK_CODE,EXPECTED_QTY,UNIT_COST,LOT,DELIVERY_NOTE,SUPPLIER\n"
        "lamp,3,8.25,L-7,DN-1042,Acme Ltd\n"
        "DESK,1,,,DN-1042,Acme Ltd\n";
};

// The note's lines find their products by code, GTIN (a case's books its units) or the seller's
// code; a line no product answers is kept, unnamed; a cost is the note's, else the last price.
TEST_P(DeliveryPostingTest, EachLineFindsItsProductAndItsCost) {
    const std::string xml =
        "<DespatchAdvice xmlns=\"urn:oasis:names:tc:ubl:schema:xsd:DespatchAdvice-2\" "
        "xmlns:cbc=\"urn:oasis:names:tc:ubl:schema:xsd:CommonBasicComponents-2\" "
        "xmlns:cac=\"urn:oasis:names:tc:ubl:schema:xsd:CommonAggregateComponents-2\">"
        "<cbc:ID>DN-9</cbc:ID><cac:DespatchSupplierParty><cac:Party><cac:PartyName><cbc:Name>Acme"
        "</cbc:Name></cac:PartyName></cac:Party></cac:DespatchSupplierParty>"
        "<cac:DespatchLine><cbc:DeliveredQuantity>2</cbc:DeliveredQuantity><cac:Item>"
        "<cac:StandardItemIdentification><cbc:ID schemeID=\"0160\">15012345678907</cbc:ID>"
        "</cac:StandardItemIdentification></cac:Item></cac:DespatchLine>"
        "<cac:DespatchLine><cbc:DeliveredQuantity>1</cbc:DeliveredQuantity><cac:Item>"
        "<cac:SellersItemIdentification><cbc:ID>Lamp</cbc:ID></cac:SellersItemIdentification>"
        "</cac:Item></cac:DespatchLine>"
        "<cac:DespatchLine><cbc:DeliveredQuantity>1</cbc:DeliveredQuantity><cac:Item>"
        "<cac:SellersItemIdentification><cbc:ID>AC-404</cbc:ID></cac:SellersItemIdentification>"
        "</cac:Item></cac:DespatchLine>"
        "<cac:DespatchLine><cbc:DeliveredQuantity>5</cbc:DeliveredQuantity><cac:Item>"
        "<cac:SellersItemIdentification><cbc:ID>05012345678900</cbc:ID>"
        "</cac:SellersItemIdentification></cac:Item></cac:DespatchLine></DespatchAdvice>";
    std::vector<MatchedLine> matched = Matched(library_, xml);
    ASSERT_EQ(matched.size(), 4u);
    std::vector<std::string> read;
    for (const MatchedLine& line : matched) {
        read.push_back(line.stock_code + " " + line.units + " @" + line.unit_cost +
                       (line.cost_from_note ? " note" : " last") + " (" + line.Named() + ")");
    }
    EXPECT_EQ(read, (std::vector<std::string>{"DESK 24.00 @90.00 last (GTIN 15012345678907)",
                                              "LAMP 1.00 @7.50 last (the supplier's code Lamp)",
                                              " 1.00 @0.00 last (the supplier's code AC-404)",
                                              "DESK 5.00 @90.00 last (the supplier's code "
                                              "05012345678900)"}));
    matched = Matched(library_, note_);
    ASSERT_EQ(matched.size(), 2u);
    EXPECT_EQ(matched[0].stock_code, "LAMP");
    EXPECT_EQ(matched[0].unit_cost, "8.25");
    EXPECT_TRUE(matched[0].cost_from_note);
    // The window's list answers a code whose cost the note gives; the company one without.
    ProductCatalogue list;
    list.AddEntry("LAMP", "Desk lamp (list)");
    list.AddEntry("DESK", "Oak desk (list)");
    list.Finish();
    ASSERT_TRUE(library_.Connect());
    PostingContext context = PostingContextOf(library_.values, library_.store);
    Result<std::vector<MatchedLine>> listed =
        MatchNote(*context.workspace, ReadDeliveryNote(note_)->lines, 2, 2, &list);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ(listed.value()[0].description, "Desk lamp (list)");
    EXPECT_EQ(listed.value()[1].description, "Oak desk");
    EXPECT_EQ(listed.value()[1].unit_cost, "90.00");
    // A total over units that round to none is shared by none: the product's own price stands.
    matched = Matched(library_, "STOCK_CODE,EXPECTED_QTY,TOTAL_COST\nLAMP,0.004,10\n");
    ASSERT_EQ(matched.size(), 1u);
    EXPECT_EQ(matched[0].units, "0.00");
    EXPECT_EQ(matched[0].unit_cost, "7.50");
    EXPECT_FALSE(matched[0].cost_from_note);
    // Whatever the list shows, the transaction's details are the company's description.
    ASSERT_TRUE(library_.Connect());
    ASSERT_TRUE(PostDelivery(PostingContextOf(library_.values, library_.store), "Acme Ltd",
                             "DN-LIST", Delivered(listed.value())));
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran WHERE stock_code = 'LAMP' AND"
                     " details = 'Desk lamp'"),
              1);
}

// The note is booked whole, once: a second posting, from the same home or another, the
// supplier written differently, is refused, saying when and by whom the first was made.
TEST_P(DeliveryPostingTest, ANoteIsPostedOnceFromAnyHome) {
    std::vector<MatchedLine> matched = Matched(library_, note_);
    ASSERT_EQ(matched.size(), 2u);
    PostingContext context = PostingContextOf(library_.values, library_.store);
    DeliveryPosting posted = PostDelivery(context, "Acme Ltd", "DN-1042", Delivered(matched));
    ASSERT_TRUE(posted) << posted.why;
    EXPECT_EQ(posted.references.size(), 2u);
    EXPECT_EQ(Number("SELECT qty_in_stock FROM stock WHERE stock_code = 'LAMP'"), 3);
    EXPECT_EQ(Number("SELECT last_purchase_price FROM stock WHERE stock_code = 'LAMP'"), 8.25);
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran WHERE lot = 'L-7'"), 1);

    const std::string today = LocalDateTime(std::time(nullptr)).substr(0, 10);
    const std::string refused =
        "Delivery note DN-1042 from Acme Ltd was posted on " + today + " by MANAGER";
    DeliveryPosting again = PostDelivery(context, "acme  LTD ", "dn-1042", Delivered(matched));
    EXPECT_FALSE(again);
    EXPECT_EQ(again.why,
              "Delivery note dn-1042 from acme  LTD  was posted on " + today + " by MANAGER");

    // Another home: its own settings, signed in as another user.
    ovrin::testing::TempHome other_home;
    ovrin::testing::RecordingPrompts prompts;
    Library other(registry::SettingsStore::Open(other_home / "config/settings.db").value(),
                  sdo::Installation(other_home / "install"), prompts);
    other.values.Startup.ProductKey = "Ovrin AI";
    other.values.Session.SageDataPath = folder_.string();
    other.values.Session.SageUserName = "CLERK";
    other.values.Company.QtyDecimals = library_.values.Company.QtyDecimals;
    other.values.Company.UnitDecimals = library_.values.Company.UnitDecimals;
    std::vector<MatchedLine> there = Matched(other, note_);
    DeliveryPosting from_there = PostDelivery(PostingContextOf(other.values, other.store),
                                              "Acme Ltd", "DN-1042", Delivered(there));
    EXPECT_FALSE(from_there);
    EXPECT_EQ(from_there.why, refused);
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran"), 2);
    EXPECT_EQ(Number("SELECT qty_in_stock FROM stock WHERE stock_code = 'LAMP'"), 3);

    // Another note of the same supplier is its own.
    DeliveryPosting next = PostDelivery(PostingContextOf(other.values, other.store), "Acme Ltd",
                                        "DN-1043", Delivered(there));
    EXPECT_TRUE(next) << next.why;
}

// Names of any length make keys a posting takes: a long supplier's note is posted, and once.
// A key that fits keeps its plain form, so notes posted before stay known.
TEST_P(DeliveryPostingTest, ANoteWithLongNamesIsPostedOnce) {
    EXPECT_EQ(DeliveryKey("Acme  ltd", "DN-1042", 3), "delivery:8:ACME LTD:7:DN-1042:3");
    const std::string supplier = "Northern Electrical Wholesalers Limited";
    for (std::size_t line : {1u, 100u, 99999u}) {
        const std::string key = DeliveryKey(supplier, "DESADV-2026-000123", line);
        EXPECT_LE(key.size(), 64u) << key;
        EXPECT_EQ(key, DeliveryKey(" northern  electrical wholesalers LIMITED",
                                   "desadv-2026-000123", line));
        EXPECT_NE(key, DeliveryKey(supplier, "DESADV-2026-000124", line));
    }

    std::vector<MatchedLine> matched = Matched(library_, note_);
    PostingContext context = PostingContextOf(library_.values, library_.store);
    DeliveryPosting posted =
        PostDelivery(context, supplier, "DESADV-2026-000123", Delivered(matched));
    ASSERT_TRUE(posted) << posted.why;
    DeliveryPosting again =
        PostDelivery(context, supplier, "DESADV-2026-000123", Delivered(matched));
    EXPECT_FALSE(again);
    EXPECT_EQ(again.why, "Delivery note DESADV-2026-000123 from " + supplier + " was posted on " +
                             LocalDateTime(std::time(nullptr)).substr(0, 10) + " by MANAGER");
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran"), 2);
}

// A line the company refuses leaves the whole note unbooked, and says which line.
TEST_P(DeliveryPostingTest, ARefusedLineBooksNothing) {
    std::vector<MatchedLine> matched = Matched(library_, note_);
    ASSERT_EQ(matched.size(), 2u);
    std::vector<DeliveredLine> lines = Delivered(matched);
    lines[1].stock_code = "GONE";
    DeliveryPosting posted = PostDelivery(PostingContextOf(library_.values, library_.store),
                                          "Acme Ltd", "DN-1042", lines);
    EXPECT_FALSE(posted);
    EXPECT_NE(posted.why.find("GONE"), std::string::npos) << posted.why;
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran"), 0);
    EXPECT_EQ(Number("SELECT qty_in_stock FROM stock WHERE stock_code = 'LAMP'"), 0);
    // Mended, the same note goes.
    lines[1].stock_code = "DESK";
    EXPECT_TRUE(PostDelivery(PostingContextOf(library_.values, library_.store), "Acme Ltd",
                             "DN-1042", lines));
}

// A process killed while it posts a note leaves the note whole or absent, never in part; posted
// again, it is there exactly once.
TEST_P(DeliveryPostingTest, AKillWhilePostingLeavesTheNoteWholeOrAbsent) {
    std::vector<MatchedLine> matched = Matched(library_, note_);
    ASSERT_EQ(matched.size(), 2u);
    std::vector<DeliveredLine> lines;
    for (int i = 0; i < 150; ++i)
        lines.push_back(Delivered(matched)[static_cast<std::size_t>(i % 2)]);
    const int decimals[] = {library_.values.Company.QtyDecimals,
                            library_.values.Company.UnitDecimals};
    library_.Disconnect();
    int whole = 0, absent = 0;
    for (int round = 0; round < 4; ++round) {
        const std::string number = "DN-K" + std::to_string(round);
        pid_t child = ovrin::testing::StartChild([&] {
            ovrin::testing::RecordingPrompts prompts;
            Library poster(registry::SettingsStore::Open(home_ / "config/poster.db").value(),
                           sdo::Installation(home_ / "install"), prompts);
            poster.values.Startup.ProductKey = "Ovrin AI";
            poster.values.Session.SageDataPath = folder_.string();
            poster.values.Session.SageUserName = "CLERK";
            if (!poster.Connect()) return 1;
            poster.values.Company.QtyDecimals = static_cast<std::int16_t>(decimals[0]);
            poster.values.Company.UnitDecimals = static_cast<std::int16_t>(decimals[1]);
            return PostDelivery(PostingContextOf(poster.values, poster.store), "Acme Ltd", number,
                                lines)
                       ? 0
                       : 2;
        });
        if (round < 3) {
            // Before, during or after the commit: wherever the kill lands.
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + 400 * round));
            ovrin::testing::KillChild(child);
        } else {
            EXPECT_EQ(ovrin::testing::WaitChild(child), 0);  // posted to its end
        }
        const std::string rows =
            "SELECT count(*) FROM stock_tran WHERE posting_key LIKE '%:" + number + ":%'";
        const double found = Number(rows);
        EXPECT_TRUE(found == 0 || found == 150) << number << ": " << found;
        (found == 0 ? absent : whole) += 1;
        ASSERT_TRUE(library_.Connect());
        DeliveryPosting again = PostDelivery(PostingContextOf(library_.values, library_.store),
                                             "Acme Ltd", number, lines);
        EXPECT_EQ(bool(again), found == 0) << again.why;
        library_.Disconnect();
        EXPECT_EQ(Number(rows), 150) << number;
    }
    // Which rounds the kill caught is the machine's to say; each was whole or absent, and the
    // one left to finish was whole.
    EXPECT_EQ(whole + absent, 4);
    EXPECT_GE(whole, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, DeliveryPostingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Postgres") : std::string("Sqlite");
                         });

}  // namespace
}  // namespace ovrin::delivery
