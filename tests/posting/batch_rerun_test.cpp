// A batch run killed while its group waits for a lock another session holds, rerun under another
// user before that lock goes: the killed run's session may still commit, and no rerun may post
// those lines a second time or lose them, nor forget their keys when it posts nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/base/whole_file.h"
#include "platform/db/database.h"
#include "platform/registry/settings_store.h"
#include "platform/sdo/company_store.h"
#include "posting/adjustment_batch.h"
#include "posting/batch_journal.h"
#include "test_support/child_process.h"
#include "test_support/library_fixture.h"
#include "test_support/pg_test_server.h"
#include "test_support/recording_prompts.h"

namespace ovrin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Held {
    bool server;
    const char* row;  // the row the other session locks: what the posting waits for
};

void PrintTo(const Held& held, std::ostream* out) {
    *out << (held.server ? "server, " : "file, ") << held.row;
}

class BatchRerunTest : public ovrin::testing::LibraryCompanyTest,
                       public ::testing::WithParamInterface<Held> {
  protected:
    void SetUp() override {
        sdo::CompanyDefinition definition;
        definition.name = "Rerun Ltd";
        definition.users = {{"MANAGER", ""}, {"CLERK", ""}};
        if (GetParam().server) {
            Result<std::string> database = ovrin::testing::FreshTestDatabase();
            OVRIN_SKIP_WITHOUT_SERVER(database);
            definition.server = database.value();
        }
        sdo::ProductRow widget;
        widget.stock_code = "WIDGET";
        widget.description = "Widget";
        widget.qty_in_stock = 5;
        MakeCompany(definition, {widget});
    }

    double Number(const std::string& sql) {
        auto db = sdo::OpenCompany(folder_, sdo::Access::Read);
        EXPECT_TRUE(db.ok()) << db.error();
        if (!db) return -1;
        Result<db::Statement> query = (*db)->Prepare(sql);
        EXPECT_TRUE(query.ok()) << sql;
        if (!query) return -1;
        Result<bool> row = query->Step();
        return row && row.value() ? query->ColumnDouble(0) : -1;
    }

    // Waits until sessions of the company's server wait for a lock, or for a while on a file,
    // whose writers wait in their own process.
    void UntilWaiting(int sessions) {
        if (!GetParam().server) {
            std::this_thread::sleep_for(700ms);
            return;
        }
        for (int tries = 0; tries < 400; ++tries) {
            if (Number("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                       " AND wait_event_type = 'Lock'") >= sessions) {
                return;
            }
            std::this_thread::sleep_for(25ms);
        }
        FAIL() << sessions << " sessions never waited for the lock";
    }

    // A run of the file as user, in a child of its own with its own connections; exit 0 when
    // the unknown product is refused and every other line is posted or found posted (with
    // stop_on_error: none is), 10 + its exit status otherwise.
    pid_t StartRun(const fs::path& file, const char* user, bool stop_on_error = false) {
        return ovrin::testing::StartChild([this, file, user, stop_on_error] {
            auto store = registry::SettingsStore::Open(home_ / "config/settings.db");
            if (!store) return 8;
            ovrin::testing::RecordingPrompts prompts;
            Library library(std::move(store).value(), sdo::Installation(home_ / "install"),
                            prompts);
            library.values = library_.values;
            library.values.Session.SageUserName = user;
            BatchOptions options;
            options.group_size = 5;
            options.stop_on_error = stop_on_error;
            Result<BatchSummary> run = RunAdjustmentBatch(library.Company(), library.installation,
                                                          library.store, file, options, {});
            if (!run) return 9;
            const std::size_t arrived = run->posted + run->already_posted;
            if (run->refused != 1 || arrived != (stop_on_error ? 0u : 5u)) {
                return 10 + run->ExitStatus();
            }
            return 0;
        });
    }

    // Another program that holds the lock a posting needs until it is killed: the company file's
    // write lock, or a server row's.
    pid_t StartHolder() {
        bool held = false;
        pid_t holder = ovrin::testing::StartHoldingChild(
            [this] {
                Result<std::unique_ptr<db::Database>> db =
                    sdo::OpenCompany(folder_, sdo::Access::Write);
                if (!db || !(*db)->Begin()) return false;
                if (GetParam().server &&
                    !(*db)->Exec(std::string("SELECT 1 FROM ") + GetParam().row + " FOR UPDATE")) {
                    return false;
                }
                db->release();  // held until the process is killed
                return true;
            },
            held);
        EXPECT_TRUE(held);
        return holder;
    }
};

TEST_P(BatchRerunTest, ARerunUnderAnotherUserWaitsForTheKilledRunsSessionAndPostsEachLineOnce) {
    const fs::path file = home_ / "delivery.csv";
    ASSERT_TRUE(WriteWholeFile(file,
                               "STOCK_CODE,QUANTITY,TOTAL_COST\n"
                               "WIDGET,1,1\nWIDGET,2,2\nWIDGET,3,3\nWIDGET,4,4\nWIDGET,5,5\n"
                               "NOPE,1,1\n")
                    .ok());
    pid_t holder = StartHolder();
    pid_t killed = StartRun(file, "MANAGER");
    for (int tries = 0; tries < 400; ++tries) {
        Result<std::string> journal = ReadWholeFile(BatchJournal::PathFor(file));
        if (journal && journal->find("pending") != std::string::npos) break;
        std::this_thread::sleep_for(25ms);
    }
    UntilWaiting(1);
    ovrin::testing::KillChild(killed);

    // MANAGER is still held by the killed run's session: the reruns sign in as CLERK. One that
    // stops at the refused line posts nothing and keeps the killed run's keys for the next.
    EXPECT_EQ(ovrin::testing::WaitChild(StartRun(file, "CLERK", true)), 0);
    pid_t rerun = StartRun(file, "CLERK");
    UntilWaiting(2);
    ovrin::testing::KillChild(holder);
    EXPECT_EQ(ovrin::testing::WaitChild(rerun), 0);

    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran"), 5);
    EXPECT_EQ(Number("SELECT sum(quantity) FROM stock_tran"), 15);
    EXPECT_EQ(Number("SELECT qty_in_stock FROM stock"), 20);
}

INSTANTIATE_TEST_SUITE_P(Backends, BatchRerunTest,
                         ::testing::Values(Held{false, "the file"}, Held{true, "stock"},
                                           Held{true, "setup"}),
                         [](const ::testing::TestParamInfo<Held>& info) {
                             return std::string(info.param.server ? "Postgres_" : "Sqlite_") +
                                    (info.param.server ? info.param.row : "WriteLock");
                         });

}  // namespace
}  // namespace ovrin
