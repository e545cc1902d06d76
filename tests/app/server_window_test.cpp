// The window on a server company: a delivery counted and posted once; and receiving while the
// server does not answer: Load offers to keep receiving, the lines wait in the user's queue shown
// in the log, a quit asks first, a restart shows them again, and once the company answers they
// are posted in the order taken.

#include <QDate>
#include <QFileDialog>
#include <QTimer>
#include <QTreeWidget>

#include "app/posted_log.h"
#include "main_window_fixture.h"
#include "platform/base/whole_file.h"
#include "platform/pg/server_settings.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/server_company.h"
#include "platform/ui/status_panels.h"
#include "test_support/pg_test_server.h"

namespace ovrin {
namespace {

class ServerWindowTest : public ovrin::testing::MainWindowTest {
  protected:
    void SetUp() override {
        Result<std::string> database = ovrin::testing::FreshTestDatabase();
        OVRIN_SKIP_WITHOUT_SERVER(database);
        sdo::CompanyDefinition definition;
        definition.name = "Queue Window Ltd";
        definition.server = database.value();
        definition.users = {{"MANAGER", ""}};
        sdo::ProductRow lamp, desk;
        lamp.stock_code = "LAMP";
        lamp.description = "Desk lamp";
        lamp.last_purchase_price = 2;
        desk.stock_code = "DESK";
        desk.description = "Oak desk";
        desk.last_purchase_price = 90;
        ovrin::testing::MakeTestCompany(folder_, definition, {lamp, desk});
        reachable_ = ReadWholeFile(sdo::SetupFileOf(folder_)).value_or("");
        // The same company on a port where no server listens: a server that is away.
        auto settings = pg::ParseServerSettings(database.value());
        ASSERT_TRUE(settings);
        for (auto& [keyword, value] : settings->keywords) {
            if (keyword == "port") value = std::to_string(std::stoi(value) + 7);
        }
        away_ = sdo::ServerCompanyFileText(settings.value());
        library_.values.Session.SageDataPath = folder_.string();
        SaveOptions("3", "N", "N");
        LoadWindow();
    }

    void ServerAway(bool away) {
        ASSERT_TRUE(WriteWholeFile(sdo::SetupFileOf(folder_), away ? away_ : reachable_).ok());
    }
    std::string Waiting() const {
        return window_->findChild<ui::StatusPanels*>()->Text(3).toStdString();
    }
    // Each row of the log, newest first: "quantity reference", or "quantity queued".
    std::vector<std::string> Rows() const {
        auto* log = static_cast<PostedLog*>(Log());
        std::vector<std::string> rows;
        for (int i = 0; i < log->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = log->topLevelItem(i);
            rows.push_back(row->text(0).toStdString() + " " +
                           (PostedLog::IsQueued(row) ? "queued" : log->LineOf(row).reference));
        }
        return rows;
    }
    std::string Query(const std::string& sql) {
        auto db = sdo::OpenCompany(folder_, sdo::Access::Read);
        EXPECT_TRUE(db) << db.error();
        if (!db) return {};
        auto statement = (*db)->Prepare(sql);
        EXPECT_TRUE(statement && statement->Step().value_or(false)) << sql;
        return statement ? std::string(statement->ColumnText(0)) : std::string();
    }

    std::filesystem::path folder_ = home_ / "Server";
    std::string reachable_, away_;
};

TEST_F(ServerWindowTest, LinesTakenWhileTheServerIsAwayArePostedInOrderWhenItAnswers) {
    ServerAway(true);
    scripted_.Press(QMessageBox::Yes);  // keep receiving
    EnterLine("LAM", "2", "5", "3");
    QTest::mouseClick(Button("cmdLoad"), Qt::LeftButton);
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_NE(scripted_.told[0].find("Keep receiving?"), std::string::npos) << scripted_.told[0];
    scripted_.told.clear();
    // The next line goes straight to the queue: nothing is asked again.
    Post("LAM", "3", "6", "3");
    EXPECT_NE(Waiting().find("2 lines waiting"), std::string::npos) << Waiting();
    ASSERT_EQ(Log()->topLevelItemCount(), 2);
    EXPECT_TRUE(PostedLog::IsQueued(Log()->topLevelItem(0)));
    EXPECT_TRUE(PostedLog::IsQueued(Log()->topLevelItem(1)));

    // A quit asks first; No keeps the window.
    scripted_.Press(QMessageBox::No);
    EXPECT_FALSE(window_->close());
    ASSERT_EQ(scripted_.told.size(), 1u);
    EXPECT_NE(scripted_.told[0].find("2 lines wait to be posted"), std::string::npos);
    scripted_.told.clear();

    // The program ends without a word, as a kill would end it, and starts again with the server
    // back: the lines are there, and posted, oldest first, when the menu asks.
    window_.reset();
    ServerAway(false);
    EXPECT_EQ(Query("SELECT count(*) FROM stock_tran"), "0");
    NewWindow();
    LoadWindow();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"3.00 queued", "2.00 queued"}));
    scripted_.Choose(QStringLiteral("mnuPostQueued"));
    OpenMenu();
    EXPECT_TRUE(scripted_.told.empty()) << scripted_.told.front();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"3.00 AI000002", "2.00 AI000001"}));
    EXPECT_EQ(Query("SELECT string_agg(reference || '=' || quantity, ',' ORDER BY id)"
                    " FROM stock_tran"),
              "AI000001=2,AI000002=3");
    EXPECT_EQ(Waiting().find("waiting"), std::string::npos) << Waiting();
    // With nothing waiting, a Load posts at once.
    Post("LAM", "1", "2", "3");
    EXPECT_EQ(Query("SELECT qty_in_stock FROM stock WHERE stock_code = 'LAMP'"), "6");
}

// A note received, counted by Load and posted in one exchange with the server; the same note
// again is refused, naming who posted it.
TEST_F(ServerWindowTest, ADeliveryIsCountedAndPostedOnce) {
    const std::string note = (home_ / "dn.csv").string();
    ASSERT_TRUE(WriteWholeFile(note,
                               "STOCK_CODE,EXPECTED_QTY,UNIT_COST,DELIVERY_NOTE,SUPPLIER\n"
                               "LAMP,2,10,DN-7,Acme Ltd\nDESK,12,,DN-7,Acme Ltd\n")
                    .ok());
    auto receive_and_count = [&] {
        ChooseNote(note);
        OpenMenu();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        ASSERT_TRUE(Child<QTreeWidget>("lviDelivery")->isVisible());
        Post("LAM", "2", "20", "3");
        Post("DES", "12", "1080", "3");
    };
    receive_and_count();
    EXPECT_EQ(Query("SELECT count(*) FROM stock_tran"), "0");  // counted, not posted
    // Nothing differs from the note: no question; the differences are not saved or printed.
    scripted_.Choose(QStringLiteral("mnuPostDelivery"))
        .InDialog([](QDialog&) { return int(QDialog::Rejected); })
        .Press(QMessageBox::No);
    OpenMenu();
    EXPECT_EQ(Query("SELECT string_agg(stock_code || '=' || quantity || '@' || cost_price, ','"
                    " ORDER BY id) FROM stock_tran"),
              "LAMP=2@10,DESK=12@90");
    EXPECT_FALSE(Child<QTreeWidget>("lviDelivery")->isVisible());
    scripted_.told.clear();

    // The same note again is refused as it is opened.
    ChooseNote(note).Press(QMessageBox::Ok);
    OpenMenu();
    ASSERT_FALSE(scripted_.told.empty());
    EXPECT_EQ(scripted_.told.back(),
              "Receive Delivery|Delivery note DN-7 from Acme Ltd was posted on " +
                  QDate::currentDate().toString(Qt::ISODate).toStdString() + " by MANAGER");
    EXPECT_FALSE(Child<QTreeWidget>("lviDelivery")->isVisible());
    EXPECT_EQ(Query("SELECT count(*) FROM stock_tran"), "2");
}

}  // namespace
}  // namespace ovrin
