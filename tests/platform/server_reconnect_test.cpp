// A server company whose server restarts under a connected workspace: reads and new postings go
// on over a new connection with the user name held again; a write whose link dropped is never
// sent twice, and what it did is reported as not known.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "platform/db/database.h"
#include "platform/pg/pg_database.h"
#include "platform/pg/server_settings.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/stock_record.h"
#include "platform/sdo/workspace.h"
#include "test_support/answer.h"
#include "test_support/engine_results.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"
#include "throwaway_server.h"

namespace ovrin::sdo {
namespace {
using ovrin::testing::CodeOf;
using ovrin::testing::Done;
using ovrin::testing::Made;

namespace fs = std::filesystem;

// A server of the test's own, as restarting the shared one would upset the other tests.
class ServerRestartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto started = ovrin::testing::ThrowawayServer::Start();
        if (!started && started.error().find("not installed") != std::string::npos) {
            GTEST_SKIP() << started.error();
        }
        ASSERT_TRUE(started.ok()) << started.error();
        server_ = std::move(started.value());
        auto database = ovrin::testing::CreateDatabase(server_->address(), "ovrin_restart");
        ASSERT_TRUE(database.ok()) << database.error();
        database_ = database.value();
        fs::create_directories(folder_);
        CompanyDefinition definition;
        definition.name = "Restart Ltd";
        definition.server = database_;
        ovrin::testing::MakeTestCompany(folder_, definition);
        ProductRow widget;
        widget.stock_code = "WIDGET";
        ASSERT_TRUE(AddProducts(folder_, {widget}).ok());
    }

    void Restart() {
        Status restarted = server_->Restart();
        ASSERT_TRUE(restarted.ok()) << restarted.error();
    }

    // Posts quantity of WIDGET with a posting key; guard runs between the posting's reads and
    // its writes.
    Status Post(Workspace& workspace, const std::string& key, double quantity,
                const std::function<void()>& guard = nullptr) {
        auto post = Made(workspace.CreateObjectAs<StockPost>("StockPost"));
        if (!post) return Error{"no posting"};
        if (guard) {
            post->GuardProduct([guard](const ProductState&) -> Result<PriceWrite> {
                guard();
                return PriceWrite{};
            });
        }
        FieldSet& item = post->Items().Add();
        for (const Status& set :
             {post->Header().Set(sdo::field::kStockCode, "WIDGET"),
              item.Set(sdo::field::kDate, Date{2026, 12, 13}), item.Set(sdo::field::kType, 1),
              item.Set(sdo::field::kQuantity, quantity), item.Set(sdo::field::kPostingKey, key)}) {
            if (!set) return set;
        }
        return post->Update();
    }

    double Number(const std::string& query) {
        auto db = pg::PgDatabase::Open(pg::ParseServerSettings(database_).value());
        EXPECT_TRUE(db.ok()) << db.error();
        if (!db) return -1;
        auto number = db::QueryInt(**db, query);
        EXPECT_TRUE(number.ok()) << number.error();
        return number ? static_cast<double>(number.value()) : -1;
    }

    ovrin::testing::TempHome home_;
    fs::path folder_ = home_ / "Accdata";
    std::unique_ptr<ovrin::testing::ThrowawayServer> server_;
    std::string database_;
    SdoEngine engine_;
};

TEST_F(ServerRestartTest, ReadsAndPostingsGoOnAndTheUserNameIsHeldAgain) {
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
    ASSERT_TRUE(Done(Post(workspace, "before", 1)));
    Restart();

    auto record = Made(workspace.CreateObjectAs<StockRecord>("StockRecord"));
    ASSERT_TRUE(record->Set(sdo::field::kStockCode, "widget").ok());
    EXPECT_TRUE(ovrin::testing::Answer(record->Find(false)));
    EXPECT_TRUE(Done(Post(workspace, "after", 2)));
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran"), 2);
    EXPECT_EQ(Number("SELECT qty_in_stock FROM stock"), 3);

    SdoEngine other;
    Workspace& elsewhere = other.Workspaces().Add("MainSpace");
    EXPECT_EQ(CodeOf(elsewhere.Connect(folder_.string(), "MANAGER", "")), kUserInUse);
}

// The link drops between a posting's reads and its writes, and under a group's open
// transaction: neither is sent again; each is reported as unknown; the next posting goes on a
// new connection and each key is stored at most once.
TEST_F(ServerRestartTest, AWriteWhoseLinkDroppedIsNeverSentAgain) {
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
    EXPECT_EQ(CodeOf(Post(workspace, "cut", 1, [&] { Restart(); })), kCompanyUnreachable);

    ASSERT_TRUE(Done(workspace.BeginGroup()));
    ASSERT_TRUE(Done(Post(workspace, "grouped", 2)));
    Restart();
    EXPECT_EQ(workspace.CommitGroup().error_code(), kCompanyUnreachable);

    EXPECT_TRUE(Done(Post(workspace, "next", 4)));
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran WHERE posting_key = 'next'"), 1);
    EXPECT_EQ(Number("SELECT count(*) FROM stock_tran"), 1);
    EXPECT_EQ(Number("SELECT qty_in_stock FROM stock"), 4);
}

// A statement that is not a read is not asked again after a drop unless a quiet spell made the
// connection check its link first.
TEST_F(ServerRestartTest, AQuietConnectionChecksItsLinkBeforeUse) {
    struct Case {
        const char* name;
        std::chrono::milliseconds idle_check;
        bool first_use_works;
    };
    const Case cases[] = {
        {"checked after any pause", std::chrono::milliseconds(0), true},
        {"not quiet long enough", std::chrono::minutes(10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = pg::PgDatabase::Open(pg::ParseServerSettings(database_).value());
        ASSERT_TRUE(db.ok()) << db.error();
        (*db)->SetIdleCheck(c.idle_check);
        Restart();
        Status first = (*db)->Exec("UPDATE stock SET custom_1 = 'x'");
        EXPECT_EQ(first.ok(), c.first_use_works) << (first ? "" : first.error());
        // Once the drop is known, the next use connects again.
        Status second = (*db)->Exec("UPDATE stock SET custom_2 = 'y'");
        EXPECT_TRUE(second.ok()) << second.error();
    }
}

}  // namespace
}  // namespace ovrin::sdo
