// Lines queued while the company did not answer, posted when it does, on a company file and on a
// server: in the order taken, each once under its key, a refused line kept until the clerk mends
// or drops it.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/db/database.h"
#include "platform/sdo/company_store.h"
#include "queue/queue_posting.h"
#include "test_support/child_process.h"
#include "test_support/library_fixture.h"
#include "test_support/pg_test_server.h"
#include "test_support/recording_prompts.h"

namespace ovrin::queue {
namespace {

class QueuePostingTest : public ovrin::testing::LibraryCompanyTest,
                         public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        sdo::CompanyDefinition definition;
        definition.name = "Queue Ltd";
        if (GetParam()) {
            Result<std::string> database = ovrin::testing::FreshTestDatabase();
            OVRIN_SKIP_WITHOUT_SERVER(database);
            definition.server = database.value();
        }
        sdo::ProductRow lamp, desk;
        lamp.stock_code = "LAMP";
        lamp.description = "Desk lamp";
        desk.stock_code = "DESK";
        desk.description = "Oak desk";
        MakeCompany(definition, {lamp, desk});
    }

    QueuedLine Line(const std::string& code, const std::string& quantity) const {
        QueuedLine line;
        line.company = folder_.string();
        line.user = "MANAGER";
        line.stock_code = code;
        line.product = code + " - x";
        line.quantity = quantity;
        line.unit_cost = "2.50";
        line.sale_price = "4.00";
        return line;
    }

    // Posts the queue on the library's connection: each posted line as "code reference".
    std::vector<std::string> Post(LineQueue& queue, QueueRun& run) {
        std::vector<std::string> posted;
        EXPECT_TRUE(library_.Connect());
        run = PostQueuedLines(PostingContextOf(library_.values, library_.store), queue,
                              folder_.string(), "MANAGER",
                              [&](const QueuedLine& line, const AdjustmentPosting& posting) {
                                  posted.push_back(line.stock_code + " " + posting.reference);
                              });
        library_.Disconnect();
        return posted;
    }

    double Number(const std::string& sql) {
        auto db = sdo::OpenCompany(folder_, sdo::Access::Read);
        EXPECT_TRUE(db) << db.error();
        if (!db) return -1;
        auto statement = (*db)->Prepare(sql);
        EXPECT_TRUE(statement) << statement.error();
        if (!statement || !statement->Step().value_or(false)) return -1;
        return statement->ColumnDouble(0);
    }
};

TEST_P(QueuePostingTest, LinesArePostedOnceInOrderAndARefusedLineWaitsToBeMended) {
    Result<LineQueue> queue = LineQueue::Open(home_ / "queued-lines.db");
    ASSERT_TRUE(queue) << queue.error();

    // A line sent before a crash that did arrive: it is found by its key, not sent again.
    QueuedLine arrived = Line("LAMP", "5");
    arrived.posting_key = NewLineKey();
    arrived.sent = true;
    ASSERT_TRUE(library_.Connect());
    AdjustmentOptions options;
    options.posting_key = arrived.posting_key;
    ASSERT_TRUE(PostAdjustmentIn(PostingContextOf(library_.values, library_.store), "LAMP", 5, 2.5,
                                 4, options));
    library_.Disconnect();
    ASSERT_TRUE(queue->Add(arrived));
    // One sent before that did not arrive goes now.
    QueuedLine lost = Line("desk", "1");
    lost.sent = true;
    ASSERT_TRUE(queue->Add(lost));
    ASSERT_TRUE(queue->Add(Line("LAMP", "2")));
    ASSERT_TRUE(queue->Add(Line("GHOST", "1")));
    QueuedLine lot = Line("DESK", "3");
    lot.lot = "L-7";
    lot.expiry = "2027-05-01";
    lot.taken_at = "2026-12-01 17:45:00";
    ASSERT_TRUE(queue->Add(lot));
    // Another user's line, and another company's, wait for their own sessions.
    QueuedLine other = Line("LAMP", "9");
    other.user = "CLERK";
    ASSERT_TRUE(queue->Add(other));
    other = Line("LAMP", "9");
    other.company = "/elsewhere";
    ASSERT_TRUE(queue->Add(other));

    QueueRun run;
    EXPECT_EQ(Post(*queue, run), (std::vector<std::string>{"LAMP AI000001", "desk AI000002",
                                                           "LAMP AI000003", "DESK AI000004"}));
    EXPECT_FALSE(run.stopped) << run.why;
    EXPECT_EQ(run.posted, 4);
    ASSERT_EQ(run.refused.size(), 1u);
    EXPECT_EQ(run.refused[0].stock_code, "GHOST");
    EXPECT_NE(run.refused[0].refusal.find("GHOST"), std::string::npos) << run.refused[0].refusal;
    EXPECT_EQ(Number("SELECT qty_in_stock FROM stock WHERE stock_code = 'LAMP'"), 7);
    EXPECT_EQ(Number("SELECT qty_in_stock FROM stock WHERE stock_code = 'DESK'"), 4);
    // Booked on the day it was taken, with its lot and expiry.
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran WHERE lot = 'L-7' AND expiry = '2027-05-01'"
                     " AND date = '2026-12-01'"),
              1);

    // The refused line stays, out of the count of waiting lines, and a second run posts nothing.
    Result<std::vector<QueuedLine>> left = queue->Lines(folder_.string(), "MANAGER");
    ASSERT_TRUE(left) << left.error();
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(queue->Waiting(folder_.string(), "MANAGER").value_or(-1), 0);
    EXPECT_TRUE(Post(*queue, run).empty());
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran"), 4);

    // Mended, it goes; dropped, a line is gone without a trace in the company.
    QueuedLine mended = left->front();
    mended.stock_code = "DESK";
    mended.quantity = "6";
    ASSERT_TRUE(queue->Mend(mended).ok());
    EXPECT_EQ(Post(*queue, run), (std::vector<std::string>{"DESK AI000005"}));
    EXPECT_EQ(Number("SELECT qty_in_stock FROM stock WHERE stock_code = 'DESK'"), 10);
    EXPECT_TRUE(queue->Lines(folder_.string(), "MANAGER").value().empty());
    EXPECT_EQ(queue->Waiting(folder_.string(), "CLERK").value_or(-1), 1);
}

// The program killed while it posts the queue, at whatever point: a line of a group it sent is
// asked for by its key at the next posting, so each line is booked once.
TEST_P(QueuePostingTest, AKillWhilePostingTheQueueBooksEachLineOnce) {
    const std::filesystem::path file = home_ / "queued-lines.db";
    {
        Result<LineQueue> queue = LineQueue::Open(file);
        ASSERT_TRUE(queue) << queue.error();
        for (int i = 1; i <= 300; ++i)
            ASSERT_TRUE(queue->Add(Line(i % 2 ? "LAMP" : "DESK", std::to_string(i))));
    }
    const std::string company = folder_.string();
    // Each run as a program of its own: its own settings, its own connection.
    auto post = [&](const char* settings) {
        ovrin::testing::RecordingPrompts prompts;
        Library library(registry::SettingsStore::Open(home_ / settings).value(),
                        sdo::Installation(home_ / "install"), prompts);
        library.values = library_.values;
        Result<LineQueue> queue = LineQueue::Open(file);
        if (!queue || !library.Connect()) return 1;
        QueueRun run = PostQueuedLines(PostingContextOf(library.values, library.store), *queue,
                                       company, "MANAGER", nullptr);
        library.Disconnect();
        return run.stopped || !run.refused.empty() ? 2 : 0;
    };
    // Delays that land before, between and after the groups' commits on this machine.
    for (int delay_ms : {90, 130, 180, 250}) {
        pid_t child = ovrin::testing::StartChild([&] { return post("child.db"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        ovrin::testing::KillChild(child);
    }
    EXPECT_EQ(post("last.db"), 0);
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran"), 300);
    EXPECT_EQ(Number("SELECT count(DISTINCT quantity) FROM stock_tran"), 300);
    EXPECT_EQ(Number("SELECT sum(qty_in_stock) FROM stock"), 300 * 301 / 2);
    EXPECT_TRUE(LineQueue::Open(file)->Lines(company, "MANAGER").value().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, QueuePostingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace ovrin::queue
