// A server company whose server stops mid-day, with real processes: lines are queued on each
// computer while it is away, through a kill of the program, and posted once each when it is back.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/base/whole_file.h"
#include "platform/pg/pg_database.h"
#include "platform/pg/server_settings.h"
#include "queue/queue_posting.h"
#include "support/library.h"
#include "test_support/child_process.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"
#include "throwaway_server.h"

namespace ovrin::queue {
namespace {

namespace fs = std::filesystem;

// One computer: its own settings and queue, signed in as its own user.
class Computer {
  public:
    Computer(const fs::path& home, const fs::path& company, const std::string& user)
        : queue_file_(home / "queued-lines.db"),
          library_(registry::SettingsStore::Open(home / "settings.db").value(),
                   sdo::Installation(home / "install"), prompts_),
          company_(company.string()),
          user_(user) {
        library_.values.Startup.ProductKey = "Ovrin AI";
        library_.values.Session.SageDataPath = company_;
        library_.values.Session.SageUserName = user;
        library_.values.Company.QtyDecimals = 2;
        library_.values.Company.UnitDecimals = 2;
    }

    // As the window's Load does while the company does not answer: it asks, then queues.
    int QueueLines(int from, int to, const fs::path& progress) {
        Result<LineQueue> queue = LineQueue::Open(queue_file_);
        if (!queue) return 1;
        for (int i = from; i <= to; ++i) {
            if (library_.Connect()) return 2;  // the server is meant to be away
            QueuedLine line;
            line.company = company_;
            line.user = user_;
            line.stock_code = "LAMP";
            line.product = "LAMP - Desk lamp";
            line.quantity = std::to_string(i);
            line.unit_cost = "1.00";
            line.sale_price = "2.00";
            if (!queue->Add(line)) return 3;
            if (!progress.empty() && !WriteWholeFile(progress, std::to_string(i))) return 4;
        }
        return 0;
    }

    int PostQueue() {
        Result<LineQueue> queue = LineQueue::Open(queue_file_);
        if (!queue || !library_.Connect()) return 1;
        QueueRun run = PostQueuedLines(PostingContextOf(library_.values, library_.store), *queue,
                                       company_, user_, nullptr);
        library_.Disconnect();
        if (run.stopped || !run.refused.empty()) return 2;
        return queue->Lines(company_, user_).value_or(std::vector<QueuedLine>{1}).empty() ? 0 : 3;
    }

    Result<std::vector<QueuedLine>> Queued() {
        Result<LineQueue> queue = LineQueue::Open(queue_file_);
        if (!queue) return Error{queue.error()};
        return queue->Lines(company_, user_);
    }

  private:
    fs::path queue_file_;
    ovrin::testing::RecordingPrompts prompts_;
    Library library_;
    std::string company_;
    std::string user_;
};

class QueueOutageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto started = ovrin::testing::ThrowawayServer::Start();
        if (!started && started.error().find("not installed") != std::string::npos) {
            GTEST_SKIP() << started.error();
        }
        ASSERT_TRUE(started.ok()) << started.error();
        server_ = std::move(started.value());
        auto database = ovrin::testing::CreateDatabase(server_->address(), "ovrin_queue");
        ASSERT_TRUE(database.ok()) << database.error();
        database_ = database.value();
        sdo::CompanyDefinition definition;
        definition.name = "Outage Ltd";
        definition.server = database_;
        definition.users = {{"MANAGER", ""}, {"CLERK", ""}};
        sdo::ProductRow lamp;
        lamp.stock_code = "LAMP";
        lamp.description = "Desk lamp";
        ovrin::testing::MakeTestCompany(folder_, definition, {lamp});
    }

    // The company's adjustments as "quantity reference", in the order of their references.
    std::vector<std::pair<int, int>> Posted(const std::string& user) {
        auto db = pg::PgDatabase::Open(pg::ParseServerSettings(database_).value());
        EXPECT_TRUE(db.ok()) << db.error();
        std::vector<std::pair<int, int>> rows;
        if (!db) return rows;
        auto query = (*db)->Prepare(
            "SELECT quantity, reference FROM stock_tran WHERE posted_by = ?1 ORDER BY reference");
        query->Bind(1, user);
        while (query->Step().value_or(false)) {
            rows.emplace_back(static_cast<int>(query->ColumnDouble(0)),
                              std::stoi(std::string(query->ColumnText(1)).substr(2)));
        }
        return rows;
    }

    double InStock() {
        auto db = pg::PgDatabase::Open(pg::ParseServerSettings(database_).value());
        if (!db) return -1;
        auto query = (*db)->Prepare("SELECT qty_in_stock FROM stock");
        return query->Step().value_or(false) ? query->ColumnDouble(0) : -1;
    }

    ovrin::testing::TempHome home_;
    fs::path folder_ = home_ / "Accdata";
    std::unique_ptr<ovrin::testing::ThrowawayServer> server_;
    std::string database_;
};

// The server stops mid-day; the program queues 50 lines, is killed -9 on the way and started
// again; the server comes back: every line once, the stock right, references in the order taken.
TEST_F(QueueOutageTest, LinesQueuedThroughAKillArePostedOnceInOrderWhenTheServerIsBack) {
    ASSERT_TRUE(server_->StopImmediately().ok());
    const fs::path progress = home_ / "progress";
    const fs::path desk = home_ / "desk";
    pid_t child = ovrin::testing::StartChild([&] {
        // Slow enough to be killed on the way.
        Computer computer(desk, folder_, "MANAGER");
        for (int i = 1; i <= 50; ++i) {
            if (int failed = computer.QueueLines(i, i, progress)) return failed;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ovrin::testing::KillChild(child);
    const int told = std::stoi(ReadWholeFile(progress).value_or("0"));
    ASSERT_GT(told, 0);
    ASSERT_LT(told, 50) << "the kill came too late to count";

    // Started again: what it kept is there, and it queues the rest.
    int kept = 0;
    {
        Computer again(desk, folder_, "MANAGER");
        auto queued = again.Queued();
        ASSERT_TRUE(queued) << queued.error();
        kept = static_cast<int>(queued->size());
        ASSERT_GE(kept, told);
        ASSERT_LE(kept, told + 1);
        for (int i = 0; i < kept; ++i)
            EXPECT_EQ(queued.value()[i].quantity, std::to_string(i + 1));
    }
    EXPECT_EQ(ovrin::testing::WaitChild(ovrin::testing::StartChild(
                  [&] { return Computer(desk, folder_, "MANAGER").QueueLines(kept + 1, 50, {}); })),
              0);

    ASSERT_TRUE(server_->StartAgain().ok());
    EXPECT_EQ(ovrin::testing::WaitChild(ovrin::testing::StartChild(
                  [&] { return Computer(desk, folder_, "MANAGER").PostQueue(); })),
              0);
    std::vector<std::pair<int, int>> posted = Posted("MANAGER");
    ASSERT_EQ(posted.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(posted[static_cast<std::size_t>(i)].first, i + 1) << "line " << i;
        EXPECT_EQ(posted[static_cast<std::size_t>(i)].second, i + 1) << "line " << i;
    }
    EXPECT_EQ(InStock(), 50 * 51 / 2);
}

// Two computers queue at once while the server is away, and post at once when it is back.
TEST_F(QueueOutageTest, TwoHomesQueueingAtOnceEachPostTheirOwnLinesOnce) {
    ASSERT_TRUE(server_->StopImmediately().ok());
    const fs::path first = home_ / "first", second = home_ / "second";
    pid_t a = ovrin::testing::StartChild(
        [&] { return Computer(first, folder_, "MANAGER").QueueLines(1, 30, {}); });
    pid_t b = ovrin::testing::StartChild(
        [&] { return Computer(second, folder_, "CLERK").QueueLines(1, 30, {}); });
    EXPECT_EQ(ovrin::testing::WaitChild(a), 0);
    EXPECT_EQ(ovrin::testing::WaitChild(b), 0);

    ASSERT_TRUE(server_->StartAgain().ok());
    a = ovrin::testing::StartChild([&] { return Computer(first, folder_, "MANAGER").PostQueue(); });
    b = ovrin::testing::StartChild([&] { return Computer(second, folder_, "CLERK").PostQueue(); });
    EXPECT_EQ(ovrin::testing::WaitChild(a), 0);
    EXPECT_EQ(ovrin::testing::WaitChild(b), 0);
    for (const char* user : {"MANAGER", "CLERK"}) {
        std::vector<std::pair<int, int>> posted = Posted(user);
        ASSERT_EQ(posted.size(), 30u) << user;
        // Each computer's lines in the order it took them, whatever came between.
        for (std::size_t i = 0; i < posted.size(); ++i)
            EXPECT_EQ(posted[i].first, static_cast<int>(i) + 1) << user;
    }
    EXPECT_EQ(InStock(), 2 * 30 * 31 / 2);
}

}  // namespace
}  // namespace ovrin::queue
