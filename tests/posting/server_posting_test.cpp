// Postings from several computers at once into one company on a PostgreSQL server.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "catalogue/barcode_lookup.h"
#include "platform/base/whole_file.h"
#include "platform/db/database.h"
#include "platform/pg/pg_database.h"
#include "platform/pg/server_settings.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/product_barcodes.h"
#include "platform/sdo/server_company.h"
#include "platform/sdo/setup_data.h"
#include "posting/adjustment_batch.h"
#include "posting/adjustment_in.h"
#include "posting/adjustment_log.h"
#include "posting/adjustment_reversal.h"
#include "posting/batch_journal.h"
#include "posting/price_lookup.h"
#include "support/library.h"
#include "tcp_relay.h"
#include "test_support/child_process.h"
#include "test_support/library_fixture.h"
#include "test_support/pg_test_server.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin {
namespace {

namespace fs = std::filesystem;

double Query(const fs::path& company, const std::string& sql) {
    auto db = sdo::OpenCompany(company, sdo::Access::Read);
    EXPECT_TRUE(db.ok()) << db.error();
    if (!db) return -1;
    auto number = db::QueryInt(**db, sql);
    EXPECT_TRUE(number.ok()) << sql << ": " << (number ? "" : number.error());
    return number ? static_cast<double>(number.value()) : -1;
}

// Four processes for two computers: each computer its own OVRIN_HOME (its own settings store and
// stored reference number) and its own company folder naming the one server database.
TEST(ServerPostingTest, TwoComputersPostingAtOnceLoseNothingAndNeverShareAReference) {
    Result<std::string> database = ovrin::testing::FreshTestDatabase();
    OVRIN_SKIP_WITHOUT_SERVER(database);
    constexpr int kWorkers = 4;
    constexpr int kPostings = 250;
    ovrin::testing::TempHome root;
    const fs::path computers[] = {root / "pc1", root / "pc2"};
    sdo::CompanyDefinition definition;
    definition.name = "Shared Ltd";
    definition.server = database.value();
    definition.users.clear();
    for (int worker = 0; worker < kWorkers; ++worker)
        definition.users.push_back({"USER" + std::to_string(worker), ""});
    ovrin::testing::MakeTestCompany(computers[0] / "Accdata", definition);
    sdo::ProductRow widget;
    widget.stock_code = "WIDGET";
    widget.qty_in_stock = 5;
    ASSERT_TRUE(sdo::AddProducts(computers[0] / "Accdata", {widget}).ok());
    fs::create_directories(computers[1] / "Accdata");
    fs::copy_file(sdo::SetupFileOf(computers[0] / "Accdata"),
                  sdo::SetupFileOf(computers[1] / "Accdata"));
    {
        // The numbers wrap while they post: none is used twice before the wrap.
        auto db = sdo::OpenCompany(computers[0] / "Accdata", sdo::Access::Write);
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_TRUE((*db)->Exec("UPDATE setup SET last_adjustment_in = 999900").ok());
    }

    std::vector<pid_t> children;
    for (int worker = 0; worker < kWorkers; ++worker) {
        const fs::path home = computers[worker / 2];
        children.push_back(ovrin::testing::StartChild([&, worker, home] {
            ::setenv("OVRIN_HOME", home.c_str(), 1);
            auto store = registry::SettingsStore::Open(home / "config/settings.db");
            if (!store) return 10;
            ovrin::testing::RecordingPrompts prompts;
            Library library(std::move(store.value()), sdo::Installation(home / "install"), prompts);
            library.values.Startup.ProductKey = "Ovrin AI";
            library.values.Session.SageDataPath = (home / "Accdata").string();
            library.values.Session.SageUserName = "USER" + std::to_string(worker);
            int failures = 0;
            for (int i = 0; i < kPostings; ++i) {
                if (!library.Connect()) return 11;
                if (!PostAdjustmentIn(PostingContextOf(library.values, library.store), "WIDGET",
                                      1 + worker, 2.5, 4)
                         .posted)
                    ++failures;
                library.Disconnect();
            }
            return failures == 0 ? 0 : 12;
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(ovrin::testing::WaitChild(child), 0);

    const fs::path company = computers[0] / "Accdata";
    EXPECT_EQ(Query(company, "SELECT count(*) FROM stock_tran"), kWorkers * kPostings);
    EXPECT_EQ(Query(company, "SELECT count(DISTINCT reference) FROM stock_tran"),
              kWorkers * kPostings);
    EXPECT_EQ(Query(company, "SELECT count(*) FROM stock_tran WHERE reference !~ '^AI[0-9]{6}$'"),
              0);
    EXPECT_EQ(Query(company, "SELECT qty_in_stock FROM stock WHERE stock_code = 'WIDGET'"),
              5 + kPostings * (1 + 2 + 3 + 4));
    EXPECT_EQ(Query(company, "SELECT max(reference) = 'AI999999' FROM stock_tran"), 1);
    EXPECT_EQ(Query(company,
                    "SELECT max(reference) = 'AI000901' FROM stock_tran"
                    " WHERE reference < 'AI9'"),
              1);
}

// A line posted to a server company is found in today's log and reversed in one step there: the
// adjustment out, the stock and the prices, and only once.
// One company on a fresh database of the test server, with WIDGET (5 in stock, sold at 3, last
// bought at 1.5), and a library signed in to it as its first user.
class OneServerCompanyTest : public ovrin::testing::LibraryCompanyTest {
  protected:
    void SetUp() override {
        Result<std::string> database = ovrin::testing::FreshTestDatabase();
        OVRIN_SKIP_WITHOUT_SERVER(database);
        sdo::CompanyDefinition definition;
        definition.name = "Shared Ltd";
        definition.server = database.value();
        sdo::ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.description = "Widget";
        widget.qty_in_stock = 5;
        widget.sales_price = 3;
        widget.last_purchase_price = 1.5;
        MakeCompany(definition, {widget});
    }

    // The company's file made to name the benchmarks' relay to its server in place of the
    // server, with more connection keywords; the relay, or nothing (a test failure) when it
    // could not start.
    std::unique_ptr<bench::TcpRelay> ThroughRelay(
        const std::vector<std::pair<std::string, std::string>>& more = {}) {
        const fs::path setup = sdo::SetupFileOf(company);
        auto settings = sdo::ReadServerCompanyFile(setup);
        EXPECT_TRUE(settings.ok()) << settings.error();
        if (!settings) return nullptr;
        auto relay = bench::TcpRelay::Start(
            settings->Get("host") + "/.s.PGSQL." +
            (settings->Get("port").empty() ? std::string("5432") : settings->Get("port")));
        EXPECT_TRUE(relay.ok()) << relay.error();
        if (!relay) return nullptr;
        pg::ServerSettings through = settings.value();
        std::erase_if(through.keywords, [](const auto& keyword) {
            return keyword.first == "host" || keyword.first == "port";
        });
        through.keywords.emplace_back("host", "127.0.0.1");
        through.keywords.emplace_back("port", std::to_string((*relay)->port()));
        for (const auto& keyword : more)
            through.keywords.push_back(keyword);
        EXPECT_TRUE(WriteWholeFile(setup, sdo::ServerCompanyFileText(through)).ok());
        return std::move(relay.value());
    }

    const fs::path& company = folder_;
};

// On a server, the sign-in's one exchange brings the company's price rule with the rest of its
// set-up, and a case's barcode names its product and the units of the case.
TEST_F(OneServerCompanyTest, TheRuleComesWithTheSignInAndACaseScanNamesItsUnits) {
    ASSERT_TRUE(sdo::SetPriceRule(company, "markup=40 ending=.99").ok());
    ASSERT_TRUE(sdo::AddBarcode(company, "WIDGET", "15012345678907", 12).ok());
    ASSERT_TRUE(library_.Connect());
    EXPECT_EQ(library_.values.Company.PriceRule, "markup=40 ending=.99");
    ProductCatalogue products;
    products.AddEntry("WIDGET", "Widget");
    products.Finish();
    for (const auto& [scanned, pack] :
         {std::pair{"15012345678907", 12}, std::pair{"5012345678907", 0}}) {
        Result<BarcodeMatch> match = ProductOfBarcode(library_.Company(), products, scanned);
        ASSERT_TRUE(match) << match.error();
        EXPECT_EQ(match->product, pack ? products.FindCode("WIDGET") : 0) << scanned;
        if (pack) {
            EXPECT_EQ(match->pack, pack);
        }
    }
}

TEST_F(OneServerCompanyTest, ALineIsReversedOnceAndTodaysLogShowsIt) {
    Library& library = library_;
    ASSERT_TRUE(library.Connect());

    AdjustmentPosting posted =
        PostAdjustmentIn(PostingContextOf(library.values, library.store), "WIDGET", 4, 2.5, 4);
    ASSERT_TRUE(posted.posted) << posted.reason;
    const LineToReverse line{posted.transaction_id, "WIDGET", "4.00"};
    AdjustmentReversal reversal =
        ReverseAdjustment(PostingContextOf(library.values, library.store), line);
    EXPECT_TRUE(reversal.posted) << reversal.reason;
    EXPECT_TRUE(reversal.prices.left.empty());
    AdjustmentReversal again =
        ReverseAdjustment(PostingContextOf(library.values, library.store), line);
    EXPECT_FALSE(again.posted);
    EXPECT_TRUE(again.already_reversed);
    Result<std::vector<LoggedAdjustment>> today =
        TodaysAdjustments(PostingContextOf(library.values, library.store),
                          library.values.Session.SageUserName, "Shared Ltd");
    library.Disconnect();

    ASSERT_TRUE(today.ok()) << today.error();
    ASSERT_EQ(today->size(), 1u);
    EXPECT_EQ(today->front().reference, posted.reference);
    EXPECT_TRUE(today->front().reversed);
    EXPECT_EQ(Query(company,
                    "SELECT count(*) FROM stock_tran WHERE type = 2 AND quantity = 4"
                    " AND details = 'Reversal of " +
                        posted.reference + "'"),
              1);
    EXPECT_EQ(Query(company,
                    "SELECT qty_in_stock = 5 AND sales_price = 3 AND"
                    " last_purchase_price = 1.5 FROM stock"),
              1);
}

// A group goes to the server whole, each line numbered in the file's order with the product's
// description and prices; a line the server refuses sends the group one line at a time, so the
// others still arrive and the refused one uses no number.
TEST_F(OneServerCompanyTest, ABatchGroupArrivesWholeOrLineByLine) {
    Library& library = library_;
    struct Case {
        const char* name;
        const char* refuse_quantity;  // the server refuses lines of this quantity; "" none
        std::size_t posted;
        std::size_t refused;
        const char* references;  // of the rows it added, in order
    };
    const Case cases[] = {
        {.name = "every line arrives",
         .refuse_quantity = "",
         .posted = 3,
         .refused = 0,
         .references = "AI000001 AI000002 AI000003"},
        {.name = "one line refused",
         .refuse_quantity = "2",
         .posted = 2,
         .refused = 1,
         .references = "AI000004 AI000005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto db = sdo::OpenCompany(company, sdo::Access::Write);
            ASSERT_TRUE(db.ok()) << db.error();
            ASSERT_TRUE((*db)
                            ->Exec("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger"
                                   " LANGUAGE plpgsql AS $$ BEGIN IF NEW.quantity::text = '" +
                                   std::string(c.refuse_quantity) +
                                   "' THEN RAISE EXCEPTION 'refused here'; END IF;"
                                   " RETURN NEW; END $$; DROP TRIGGER IF EXISTS refuse ON"
                                   " stock_tran; CREATE TRIGGER refuse BEFORE INSERT ON"
                                   " stock_tran FOR EACH ROW EXECUTE FUNCTION refuse()")
                            .ok());
        }
        const double before = Query(company, "SELECT count(*) FROM stock_tran");
        const fs::path file = home_ / (std::string(c.name) + ".csv");
        ASSERT_TRUE(WriteWholeFile(file,
                                   "STOCK_CODE,QUANTITY,TOTAL_COST,SALE_PRICE\n"
                                   "widget,1,1,7\nWIDGET,2,2,8\nWidget,3,6,9\n")
                        .ok());
        Result<BatchSummary> run = RunAdjustmentBatch(library.Company(), library.installation,
                                                      library.store, file, {}, {});
        ASSERT_TRUE(run.ok()) << run.error();
        EXPECT_EQ(run->posted, c.posted) << run->Text();
        EXPECT_EQ(run->refused, c.refused) << run->Text();
        EXPECT_EQ(Query(company, "SELECT count(*) FROM stock_tran") - before,
                  static_cast<double>(c.posted));
        auto db = sdo::OpenCompany(company, sdo::Access::Read);
        ASSERT_TRUE(db.ok());
        auto rows = (*db)->Prepare(
            "SELECT reference FROM stock_tran WHERE stock_code = 'WIDGET' AND details = 'Widget'"
            " AND posting_key IS NOT NULL ORDER BY id OFFSET ?1");
        ASSERT_TRUE(rows.ok()) << rows.error();
        rows->Bind(1, static_cast<std::int64_t>(before));
        std::string references;
        while (rows->Step().value()) {
            references += (references.empty() ? "" : " ") + std::string(rows->ColumnText(0));
        }
        EXPECT_EQ(references, c.references);
        // The last line's prices are the product's.
        EXPECT_EQ(Query(company,
                        "SELECT count(*) FROM stock WHERE sales_price = 9 AND"
                        " last_purchase_price = 2"),
                  1);
    }
}

// The server going away mid-run: a posting says the company cannot be reached rather than that
// it refused, and a batch stops at once with exit 2, keeping what was pending; the next run asks
// about it and posts every line exactly once.
// A dropped link is made again once, unseen; a server still out of reach is never taken for a
// no, and nothing is posted twice.
TEST_F(OneServerCompanyTest, ALostServerIsNeverTakenForANo) {
    Library& library = library_;
    auto settings = sdo::ReadServerCompanyFile(sdo::SetupFileOf(company));
    ASSERT_TRUE(settings.ok()) << settings.error();
    const std::string name = settings->Get("dbname");
    ASSERT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos);
    // Lets new connections into the company's database, or not, as a server up or down would.
    auto let_in = [&](bool allowed) {
        pg::ServerSettings maintenance = settings.value();
        for (auto& [keyword, value] : maintenance.keywords) {
            if (keyword == "dbname") value = "postgres";
        }
        auto db = pg::PgDatabase::Open(maintenance);
        ASSERT_TRUE(db.ok()) << db.error();
        Status done = (*db)->Exec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS " +
                                  (allowed ? "true" : "false"));
        ASSERT_TRUE(done.ok()) << done.error();
    };
    // Ends every other session on the company's database, as a server restart would.
    auto cut_the_link = [&](bool and_stay_down) {
        auto db = sdo::OpenCompany(company, sdo::Access::Read);
        ASSERT_TRUE(db.ok()) << db.error();
        if (and_stay_down) let_in(false);
        auto ended =
            db::QueryInt(**db,
                         "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                         " WHERE datname = current_database() AND pid <> pg_backend_pid()");
        ASSERT_TRUE(ended.ok()) << ended.error();
    };

    ASSERT_TRUE(library.Connect());
    cut_the_link(false);
    AdjustmentPosting again =
        PostAdjustmentIn(PostingContextOf(library.values, library.store), "WIDGET", 4, 1, 1);
    EXPECT_TRUE(again.posted) << again.refusal << again.reason;
    library.Disconnect();
    EXPECT_EQ(Query(company, "SELECT count(*) FROM stock_tran"), 1);
    // The same with the line's own key, as the window posts it: in one exchange, and a link
    // dropped under it costs it nothing and posts it once.
    ASSERT_TRUE(library.Connect());
    cut_the_link(false);
    AdjustmentOptions keyed;
    keyed.posting_key = "line-after-a-cut";
    AdjustmentPosting once =
        PostAdjustmentIn(PostingContextOf(library.values, library.store), "WIDGET", 5, 1, 1, keyed);
    EXPECT_TRUE(once.posted) << once.refusal << once.reason;
    library.Disconnect();
    EXPECT_EQ(Query(company, "SELECT count(*) FROM stock_tran"), 2);

    ASSERT_TRUE(library.Connect());
    cut_the_link(true);
    AdjustmentPosting lost =
        PostAdjustmentIn(PostingContextOf(library.values, library.store), "WIDGET", 1, 1, 1);
    library.Disconnect();
    let_in(true);
    EXPECT_FALSE(lost.posted);
    EXPECT_TRUE(lost.unreachable);
    EXPECT_FALSE(lost.reason.empty() && lost.refusal.empty());
    EXPECT_EQ(Query(company, "SELECT count(*) FROM stock_tran"), 2);

    const fs::path file = home_ / "delivery.csv";
    ASSERT_TRUE(WriteWholeFile(file,
                               "STOCK_CODE,QUANTITY,TOTAL_COST\n"
                               "WIDGET,1,1\nWIDGET,2,2\nWIDGET,3,3\n")
                    .ok());
    BatchOptions options;
    options.group_size = 1;
    BatchReport report;
    bool cut = false;
    report.progress = [&](std::size_t done, std::size_t) {
        if (done == 1 && !cut) {
            cut = true;
            cut_the_link(true);
        }
    };
    Result<BatchSummary> stopped = RunAdjustmentBatch(library.Company(), library.installation,
                                                      library.store, file, options, report);
    let_in(true);
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_EQ(stopped->ExitStatus(), 2);
    EXPECT_EQ(stopped->posted, 1u);
    EXPECT_EQ(stopped->stopped.rfind("the company cannot be reached: ", 0), 0u) << stopped->stopped;
    EXPECT_NE(ReadWholeFile(BatchJournal::PathFor(file)).value().find("pending 3 "),
              std::string::npos);

    Result<BatchSummary> rerun = RunAdjustmentBatch(library.Company(), library.installation,
                                                    library.store, file, options, {});
    ASSERT_TRUE(rerun.ok()) << rerun.error();
    EXPECT_EQ(rerun->ExitStatus(), 0);
    EXPECT_EQ(rerun->already_posted, 1u);
    EXPECT_EQ(rerun->posted, 2u);
    EXPECT_EQ(Query(company, "SELECT count(*) FROM stock_tran"), 5);
    EXPECT_EQ(Query(company, "SELECT count(DISTINCT quantity) FROM stock_tran"), 5);
}

// A Load with its line's key is one exchange with the server: the code as stored, the details cut
// from the description as the program cuts them, the stock it left; a refusal is told in the
// same words as before and takes no number.
TEST_F(OneServerCompanyTest, AKeyedLoadIsOneExchangeThatWritesWhatTheUsualWayWrites) {
    sdo::ProductRow lamp;
    lamp.stock_code = "LAMP";
    // 60 characters end inside the blanks before "yz", one of them two bytes long.
    lamp.description = " " + std::string(56, 'x') + "\xC3\xA9  yz";
    ASSERT_TRUE(sdo::AddProducts(company, {lamp}).ok());
    const fs::path setup = sdo::SetupFileOf(company);
    auto settings = sdo::ReadServerCompanyFile(setup);
    ASSERT_TRUE(settings.ok()) << settings.error();
    std::unique_ptr<bench::TcpRelay> relay = ThroughRelay();
    ASSERT_TRUE(relay);

    ASSERT_TRUE(library_.Connect());
    const PostingContext context = PostingContextOf(library_.values, library_.store);
    auto keyed = [](const char* key) {
        AdjustmentOptions options;
        options.posting_key = key;
        return options;
    };
    relay->ResetCounts();
    AdjustmentPosting posted = PostAdjustmentIn(context, "lamp", 2, 1.25, 3, keyed("line-1"));
    EXPECT_EQ(relay->RoundTrips(), 1u);
    ASSERT_TRUE(posted.posted) << posted.refusal << posted.reason;
    EXPECT_EQ(posted.reference, "AI000001");
    EXPECT_EQ(posted.in_stock_after, std::optional<double>(2));
    AdjustmentPosting refused = PostAdjustmentIn(context, "GHOST", 1, 1, 1, keyed("line-2"));
    EXPECT_FALSE(refused.posted);
    EXPECT_FALSE(refused.unreachable);
    EXPECT_NE(refused.refusal.find("No product has the code GHOST"), std::string::npos)
        << refused.refusal;
    EXPECT_EQ(PostAdjustmentIn(context, "WIDGET", 1, 1, 1, keyed("line-3")).reference, "AI000002");
    library_.Disconnect();
    ASSERT_TRUE(WriteWholeFile(setup, sdo::ServerCompanyFileText(settings.value())).ok());
    auto db = sdo::OpenCompany(company, sdo::Access::Read);
    ASSERT_TRUE(db.ok()) << db.error();
    auto row =
        (*db)->Prepare("SELECT stock_code, details FROM stock_tran WHERE posting_key = 'line-1'");
    ASSERT_TRUE(row && row->Step().value_or(false));
    EXPECT_EQ(row->ColumnText(0), "LAMP");
    EXPECT_EQ(row->ColumnText(1), AdjustmentDetails(lamp.description));
    EXPECT_EQ(row->ColumnText(1), std::string(56, 'x') + "\xC3\xA9");
}

// A link that dies beyond this computer, frozen in the relay of the benchmarks: both ends still
// take what is sent, and nothing comes back. The program gives up after the connection's
// tcp_user_timeout and a new connection that does not come through either, says the server
// does not answer, and claims nothing; the batch stops with exit 2 naming the line left pending,
// and once the link is back a rerun posts each line once.
TEST_F(OneServerCompanyTest, ALinkThatFallsSilentIsGivenUpOnAndNothingIsClaimed) {
    Library& library = library_;
    std::unique_ptr<bench::TcpRelay> relay =
        ThroughRelay({{"tcp_user_timeout", "1500"}, {"connect_timeout", "2"}});
    ASSERT_TRUE(relay);
    // Thaws the link and waits until the sessions it held have noticed their clients left them
    // (they hold the user's name until they end).
    auto thaw = [&] {
        relay->Freeze(false);
        for (int tries = 0; tries < 400; ++tries) {
            if (Query(company,
                      "SELECT count(*) FROM pg_stat_activity WHERE datname ="
                      " current_database() AND pid <> pg_backend_pid()") == 0) {
                return;
            }
            ::usleep(25000);
        }
        ADD_FAILURE() << "the sessions behind the frozen link never ended";
    };

    ASSERT_TRUE(library.Connect());
    relay->Freeze(true);
    AdjustmentPosting silent =
        PostAdjustmentIn(PostingContextOf(library.values, library.store), "WIDGET", 1, 1, 1);
    library.Disconnect();
    // A pick meanwhile says the server does not answer, naming it, for the window to show.
    ProductPrices prices;
    Result<bool> looked_up =
        LookUpProductPrices(library.Company(), {"WIDGET", "WIDGET - Widget"}, prices, nullptr);
    thaw();
    ASSERT_FALSE(looked_up.ok());
    EXPECT_NE(looked_up.error().find("The database server does not answer (host=127.0.0.1 port=" +
                                     std::to_string(relay->port()) + "): "),
              std::string::npos)
        << looked_up.error();
    EXPECT_FALSE(silent.posted);
    EXPECT_TRUE(silent.unreachable);
    EXPECT_NE(silent.refusal.find("host=127.0.0.1 port=" + std::to_string(relay->port())),
              std::string::npos)
        << silent.refusal;
    EXPECT_NE(silent.refusal.find(
                  "does not answer: nothing came back in 2 s, and it takes no new connection"),
              std::string::npos)
        << silent.refusal;

    const fs::path file = home_ / "delivery.csv";
    ASSERT_TRUE(
        WriteWholeFile(file, "STOCK_CODE,QUANTITY,TOTAL_COST\nWIDGET,2,2\nWIDGET,3,3\n").ok());
    BatchOptions options;
    options.group_size = 1;
    BatchReport report;
    report.progress = [&](std::size_t done, std::size_t) {
        if (done == 1) relay->Freeze(true);
    };
    Result<BatchSummary> stopped = RunAdjustmentBatch(library.Company(), library.installation,
                                                      library.store, file, options, report);
    library.Disconnect();
    thaw();
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_EQ(stopped->ExitStatus(), 2);
    EXPECT_NE(stopped->stopped.find("does not answer"), std::string::npos) << stopped->stopped;
    EXPECT_NE(stopped->stopped.find("; line 3 is left pending"), std::string::npos)
        << stopped->stopped;

    Result<BatchSummary> rerun = RunAdjustmentBatch(library.Company(), library.installation,
                                                    library.store, file, options, {});
    library.Disconnect();
    ASSERT_TRUE(rerun.ok()) << rerun.error();
    EXPECT_EQ(rerun->ExitStatus(), 0) << rerun->Text();
    EXPECT_EQ(Query(company, "SELECT count(*) FROM stock_tran WHERE quantity IN (2, 3)"), 2);
}

}  // namespace
}  // namespace ovrin
