/*
 * Exercises SdoConnect and SdoDisconnect, which fill and clear the session and company values from
 * a test company, and CompanyConnection, which opens a connection for one operation and keeps the
 * reason it failed. The fixture builds the company, points the session at it, and shortens the
 * services' retry timing. A second SdoEngine holding the same user stands in for a user signed in
 * elsewhere, and the recording prompts count pauses, notices and messages.
 */
#include "support/sage_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/sdo/company_file.h"
#include "support/company_connection.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin {
namespace {

using ovrin::testing::RecordingPrompts;

// The session gives the user name in lower case while the company defines MANAGER. Retrying every
// 1 ms and waiting 300 ms keep the in-use tests short.
class SageSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sdo::CompanyDefinition definition;
        definition.name = "Session Trading Ltd";
        definition.qty_decimals = 3;
        definition.unit_decimals = 4;
        definition.data_version = "30.0.170.0";
        definition.users = {{"MANAGER", ""}, {"CLERK", "pw"}};
        ovrin::testing::MakeTestCompany(folder_, definition);
        values_.Session.SageDataPath = folder_.string();
        values_.Session.SageUserName = "manager";
        services_.retry_every = std::chrono::milliseconds(1);
        services_.in_use_wait = std::chrono::milliseconds(300);
    }

    ovrin::testing::TempHome home_;
    std::filesystem::path folder_ = home_ / "Accdata";
    sdo::SdoEngine engine_;
    RecordingPrompts prompts_;
    // Declared after engine_ and prompts_ because it is built from them, and members are
    // initialised in declaration order.
    SessionServices services_{engine_, prompts_};
    ProgramValues values_;
};

// ConnectionText carries the user name in the case the company defines, and the version and
// decimals are read from the company. Disconnecting clears the connected flag and the workspace
// but keeps ConnectionText. CompanyDisplayName is empty for a folder with no company.
TEST_F(SageSessionTest, ConnectSetsTheSessionValues) {
    ASSERT_TRUE(SdoConnect(values_.Session, values_.Company, services_));
    EXPECT_TRUE(values_.Session.SageConnected);
    EXPECT_EQ(values_.Session.ConnectionText, "MANAGER");
    EXPECT_EQ(values_.Session.SageVersionText, "30.0.170.0");
    EXPECT_EQ(values_.Company.QtyDecimals, 3);
    EXPECT_EQ(values_.Company.UnitDecimals, 4);
    ASSERT_NE(values_.Session.SdoWorkspace, nullptr);
    EXPECT_EQ(values_.Session.SdoWorkspace->Name(), "MainSpace");
    EXPECT_TRUE(values_.Session.SdoWorkspace->CreateObject("StockRecord").ok());
    SdoDisconnect(values_.Session);
    EXPECT_FALSE(values_.Session.SageConnected);
    EXPECT_EQ(values_.Session.SdoWorkspace, nullptr);
    EXPECT_EQ(values_.Session.ConnectionText, "MANAGER");
    EXPECT_EQ(CompanyDisplayName(folder_.string()), "Session Trading Ltd");
    EXPECT_EQ(CompanyDisplayName((home_ / "nowhere").string()), "");
}

// A failed connect after a good one clears ConnectionText, leaves no workspace and shows no
// message, so reporting falls to the caller.
TEST_F(SageSessionTest, FailedConnectLeavesNothingOpen) {
    ASSERT_TRUE(SdoConnect(values_.Session, values_.Company, services_));
    SdoDisconnect(values_.Session);
    values_.Session.SageUserName = "CLERK";
    values_.Session.SagePassword = "wrong";
    EXPECT_EQ(SdoConnect(values_.Session, values_.Company, services_).error_code(), sdo::kBadLogin);
    EXPECT_FALSE(values_.Session.SageConnected);
    EXPECT_EQ(values_.Session.ConnectionText, "");
    EXPECT_EQ(values_.Session.SdoWorkspace, nullptr);
    EXPECT_TRUE(prompts_.messages.empty());
}

// A connection for one operation tells why it did not open, with the engine's code; one that
// opened and was closed is not taken for one that failed.
TEST_F(SageSessionTest, AConnectionTellsWhyItDidNotOpen) {
    {
        // The inner block destroys the opened connection before the refused one is made.
        CompanyConnection opened(CompanyAccess{values_, services_});
        ASSERT_TRUE(opened);
        opened.Close();
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.Failure().code, sdo::kNoError);
    }
    values_.Session.SageUserName = "CLERK";
    values_.Session.SagePassword = "wrong";
    CompanyConnection refused(CompanyAccess{values_, services_});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Failure().code, sdo::kBadLogin);
    EXPECT_EQ(refused.WhyNotOpen(), "The user name or password is not correct");
    EXPECT_EQ(refused.WhySignInFailed(folder_.string()),
              "Login Failed: The user name or password is not correct");
}

// MANAGER is held by another engine. SdoConnect pauses repeatedly, shows a waiting notice and
// hides it again, then gives up after in_use_wait with kUserInUse and a single message.
TEST_F(SageSessionTest, UserInUseElsewhereWaitsThenFails) {
    sdo::SdoEngine elsewhere;
    ASSERT_TRUE(elsewhere.Workspaces().Add("MainSpace").Connect(folder_.string(), "MANAGER", ""));
    EXPECT_EQ(SdoConnect(values_.Session, values_.Company, services_).error_code(),
              sdo::kUserInUse);
    EXPECT_GT(prompts_.pauses, 1);
    EXPECT_EQ(prompts_.notices,
              (std::vector<std::string>{"Waiting to Log In as manager", "(hidden)"}));
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_EQ(prompts_.messages[0],
              "Login Failed|The Sage User Name that you use for this\n"
              "add-on must not be in use anywhere else");
    EXPECT_EQ(values_.Session.ConnectionText, "");
}

TEST_F(SageSessionTest, UserReleasedWhileWaitingSignsIn) {
    sdo::SdoEngine elsewhere;
    sdo::Workspace& other = elsewhere.Workspaces().Add("MainSpace");
    ASSERT_TRUE(other.Connect(folder_.string(), "MANAGER", ""));
    // Releases the user on the third pause, so the connect succeeds after exactly three pauses
    // with no message.
    prompts_.on_pause = [&] {
        if (prompts_.pauses == 3) other.Disconnect();
    };
    EXPECT_TRUE(SdoConnect(values_.Session, values_.Company, services_));
    EXPECT_EQ(prompts_.pauses, 3);
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(prompts_.notices.back(), "(hidden)");
}

}  // namespace
}  // namespace ovrin
