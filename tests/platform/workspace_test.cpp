/*
 * Tests Workspace sign-in and the rules around it on both backends: passwords checked against a
 * stored hash, one holder per user name, what survives Disconnect, and refusal of folders that are
 * not company data. WorkspaceTest builds a company with MANAGER (no password) and clerk, and each
 * case connects through Main(), which returns the engine's MainSpace workspace. On a server
 * backend a session outlives Disconnect and keeps its user name until its workspace is removed.
 * That is why several tests remove MainSpace before connecting again elsewhere. LoginVerifierTest
 * and BadCompanyTest run once on their own folders, outside the backend pairing.
 */
#include "platform/sdo/workspace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "company_fixture.h"
#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "platform/pg/pg_database.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/password_hash.h"
#include "platform/sdo/server_company.h"
#include "platform/sdo/setup_data.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/stock_record.h"
#include "test_support/child_process.h"
#include "test_support/engine_results.h"

namespace ovrin::sdo {
namespace {
using ovrin::testing::CodeOf;
using ovrin::testing::Done;
using ovrin::testing::Made;

class WorkspaceTest : public ovrin::testing::CompanyTest {
  protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (IsSkipped()) return;
        CompanyDefinition definition;
        definition.name = "Workspace Test Ltd";
        // clerk is stored in lowercase but signs in as CLERK below, so user names match regardless
        // of case, while the password's case does matter.
        definition.users = {{"MANAGER", ""}, {"clerk", "S3cret-Pa55!"}};
        MakeCompany(definition, {});
    }
    Workspace& Main() { return engine_.Workspaces().Add("MainSpace"); }
};

TEST_P(WorkspaceTest, SignInChecksUserAndPassword) {
    struct Case {
        const char* user;
        const char* password;
        long code;
    };
    // Each case connects and checks the code and LoginStatus, then disconnects, so the same
    // workspace can be reused for the next case.
    for (const Case& c : {Case{.user = "MANAGER", .password = "", .code = kNoError},
                          Case{.user = "manager", .password = "", .code = kNoError},
                          Case{.user = "CLERK", .password = "S3cret-Pa55!", .code = kNoError},
                          Case{.user = "CLERK", .password = "s3cret-pa55!", .code = kBadLogin},
                          Case{.user = "CLERK", .password = "", .code = kBadLogin},
                          Case{.user = "NOBODY", .password = "", .code = kBadLogin},
                          Case{.user = "", .password = "", .code = kBadLogin}}) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        Workspace& workspace = Main();
        Status connected = workspace.Connect(folder_.string(), c.user, c.password);
        EXPECT_EQ(workspace.LoginStatus(), c.code == kNoError);
        EXPECT_EQ(CodeOf(connected), c.code) << (connected ? "" : connected.error());
        workspace.Disconnect();
        // LoginStatus falls to false after Disconnect, whatever the outcome of the sign-in.
        EXPECT_FALSE(workspace.LoginStatus());
    }
}

TEST_P(WorkspaceTest, UserNameIsHeldByOneConnectionAtATime) {
    // A second engine plays another running instance, and a second workspace in the same engine is
    // held to the same rule.
    SdoEngine other_engine;
    Workspace& first = Main();
    Workspace& second = other_engine.Workspaces().Add("MainSpace");
    Workspace& same_engine = engine_.Workspaces().Add("Other");
    ASSERT_TRUE(first.Connect(folder_.string(), "MANAGER", ""));
    // A name already in use is matched regardless of case.
    Status in_use = second.Connect(folder_.string(), "manager", "");
    EXPECT_EQ(CodeOf(in_use), kUserInUse);
    EXPECT_NE(in_use.error().find("in use"), std::string::npos);
    EXPECT_EQ(CodeOf(same_engine.Connect(folder_.string(), "MANAGER", "")), kUserInUse);
    // A different user can still sign in while MANAGER is held.
    EXPECT_TRUE(second.Connect(folder_.string(), "CLERK", "S3cret-Pa55!"));
    first.Disconnect();
    // A server session keeps the name until its workspace goes.
    if (OnServer()) {
        EXPECT_EQ(CodeOf(same_engine.Connect(folder_.string(), "MANAGER", "")), kUserInUse);
        // Removing the workspace releases the server session, after which MANAGER is free again.
        engine_.Workspaces().Remove("MainSpace");
    }
    EXPECT_TRUE(same_engine.Connect(folder_.string(), "MANAGER", ""));
}

TEST_P(WorkspaceTest, CrashedHolderDoesNotKeepTheUserName) {
    bool held = false;
    // The child signs in and reports through held whether it succeeded. Its engine is never
    // deleted, so the connection stays open until the child is killed.
    pid_t child = ovrin::testing::StartHoldingChild(
        [&] {
            // Lives until the child is killed, holding the user name.
            auto* engine = new SdoEngine;
            return engine->Workspaces()
                .Add("MainSpace")
                .Connect(folder_.string(), "MANAGER", "")
                .ok();
        },
        held);
    ASSERT_TRUE(held);
    EXPECT_EQ(CodeOf(Main().Connect(folder_.string(), "MANAGER", "")), kUserInUse);
    ovrin::testing::KillChild(child);
    // Once the child is killed, MANAGER must become available again even though the child never
    // disconnected.
    EXPECT_TRUE(ConnectOnceFree(Main(), "MANAGER"));
}

TEST_P(WorkspaceTest, PasswordIsNeverStoredInTheClear) {
    // Every regular file under the test home, the company's data included, is searched for the
    // clerk's plain password.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path())) {
        if (!entry.is_regular_file()) continue;
        std::string bytes = ReadWholeFile(entry.path()).value();
        EXPECT_EQ(bytes.find("S3cret-Pa55!"), std::string::npos) << entry.path();
    }
    auto db = Inspect();
    auto hash = db->Prepare("SELECT password_hash FROM users WHERE upper(name) = 'CLERK'");
    ASSERT_TRUE(hash.ok() && hash->Step().value());
    // The stored value starts with the argon2id prefix, which shows the hash format.
    EXPECT_EQ(hash->ColumnText(0).substr(0, 10), "$argon2id$");
}

TEST_P(WorkspaceTest, DisconnectKeepsTheCompanyButNotTheSignIn) {
    Workspace& workspace = Main();
    ASSERT_TRUE(workspace.Connect(folder_.string(), "CLERK", "S3cret-Pa55!"));
    auto early = Made(workspace.CreateObjectAs<SetupData>("SetupData"));
    ASSERT_TRUE(early);
    workspace.Disconnect();
    EXPECT_FALSE(early->Read()) << "an object of an ended session still reads";

    // The next Connect still asks the company for the password it holds now.
    ASSERT_TRUE(ChangeUserPassword(folder_, "CLERK", "N3w-Pa55!").ok());
    EXPECT_EQ(CodeOf(workspace.Connect(folder_.string(), "CLERK", "S3cret-Pa55!")), kBadLogin);
    ASSERT_TRUE(Done(workspace.Connect(folder_.string(), "CLERK", "N3w-Pa55!")));
    workspace.Disconnect();

    // A company file frees the name at Disconnect; a server session keeps it held until the
    // workspace goes.
    SdoEngine other_engine;
    Workspace& other = other_engine.Workspaces().Add("MainSpace");
    // On a server, CLERK stays held by the first engine's kept session until MainSpace is removed.
    if (OnServer()) {
        EXPECT_EQ(CodeOf(other.Connect(folder_.string(), "CLERK", "N3w-Pa55!")), kUserInUse);
        engine_.Workspaces().Remove("MainSpace");
    }
    EXPECT_TRUE(Done(other.Connect(folder_.string(), "CLERK", "N3w-Pa55!")));
}

TEST_P(WorkspaceTest, AKeptServerSessionSeesWhatChangedMeanwhile) {
    // Each case reconnects the same workspace, so a server session kept from before is reused and
    // must notice the change.
    if (!OnServer()) GTEST_SKIP() << "a company file's session does not outlive Disconnect";
    struct Case {
        const char* name;
        const char* change;   // run on the company between Disconnect and Connect
        long code;            // what the next Connect says
        const char* company;  // the set-up record's name it then reads
    };
    const Case cases[] = {
        {.name = "set-up record changed",
         .change = "UPDATE setup SET company_name = 'Renamed Ltd'",
         .code = kNoError,
         .company = "Renamed Ltd"},
        {.name = "user removed",
         .change = "DELETE FROM users WHERE name = 'MANAGER'",
         .code = kBadLogin,
         .company = ""},
        {.name = "newer layout, refused",
         .change = "UPDATE company_schema SET version = 99",
         .code = kBadCompany,
         .company = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace& workspace = Main();
        ASSERT_TRUE(Done(workspace.Connect(folder_.string(), "MANAGER", "")));
        auto first = Made(workspace.CreateObjectAs<SetupData>("SetupData"));
        ASSERT_TRUE(first && first->Read());
        workspace.Disconnect();
        {
            // The change is made through a separate connection while the workspace is
            // disconnected.
            auto db = OpenCompany(folder_, Access::Read);
            ASSERT_TRUE(db.ok()) << db.error();
            ASSERT_TRUE((*db)->Exec(c.change).ok());
        }
        Status connected = workspace.Connect(folder_.string(), "MANAGER", "");
        EXPECT_EQ(CodeOf(connected), c.code) << (connected ? "" : connected.error());
        // A failed Connect leaves no session to create objects on, so only the successful case
        // reads.
        if (c.code == kNoError) {
            auto setup = Made(workspace.CreateObjectAs<SetupData>("SetupData"));
            ASSERT_TRUE(setup && setup->Read());
            EXPECT_EQ(setup->Get(sdo::field::kCompanyName)->ToText(), c.company);
            // Read twice on one session: the second asks the company, not the sign-in's copy.
            ASSERT_TRUE(setup->Read());
            EXPECT_EQ(setup->Get(sdo::field::kCompanyName)->ToText(), c.company);
        }
        // Removing MainSpace ends the kept session before the company is restored for the next
        // case.
        engine_.Workspaces().Remove("MainSpace");
        // Straight to the server: a company of a newer layout is not opened.
        auto settings = ReadServerCompanyFile(SetupFileOf(folder_));
        ASSERT_TRUE(settings.ok()) << settings.error();
        // The restore goes straight to the database named in the company's setup file, because
        // Connect refuses version 99. It resets the schema version and the company name, and sets
        // MANAGER's password back to empty.
        auto db = pg::PgDatabase::Open(settings.value());
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_TRUE((*db)
                        ->Exec("UPDATE company_schema SET version = " +
                               std::to_string(kServerSchemaVersion) +
                               "; UPDATE setup SET company_name = 'Workspace Test Ltd'")
                        .ok());
        ASSERT_TRUE(SetUserPassword(**db, "MANAGER", "").ok());
    }
}

TEST_P(WorkspaceTest, AServerCompanyFileEditedInPlaceIsOpenedAfresh) {
    if (!OnServer()) GTEST_SKIP() << "a company file names no server";
    Workspace& workspace = Main();
    ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
    workspace.Disconnect();
    // The same file, rewritten to name a database that does not exist: the kept session to the
    // old one must not be taken for it.
    Result<std::string> text = ReadWholeFile(SetupFileOf(folder_));
    ASSERT_TRUE(text.ok());
    std::string edited = text.value();
    std::size_t name = edited.find("dbname=");
    ASSERT_NE(name, std::string::npos) << edited;
    // Replaces the dbname value up to the end of its line and keeps the rest of the file.
    edited.replace(name, edited.find('\n', name) - name, "dbname=ovrin_nowhere");
    {
        std::ofstream out(SetupFileOf(folder_), std::ios::trunc);
        out << edited;
    }
    // Connect must open the newly named database, which fails with kBadCompany, instead of reusing
    // the old session.
    EXPECT_EQ(CodeOf(workspace.Connect(folder_.string(), "MANAGER", "")), kBadCompany);
}

TEST_P(WorkspaceTest, ACompanyFileReplacedSinceDisconnectIsOpenedAfresh) {
    if (OnServer()) GTEST_SKIP() << "a server company has no file of its own";
    Workspace& workspace = Main();
    ASSERT_TRUE(workspace.Connect(folder_.string(), "MANAGER", ""));
    workspace.Disconnect();

    // A second company is built elsewhere and its setup file moved over the first, so the folder
    // path stays the same while its contents differ.
    std::filesystem::path other = home_ / "Other/Accdata";
    ASSERT_TRUE(std::filesystem::create_directories(other));
    CompanyDefinition replacement;
    replacement.name = "Replacement Ltd";
    replacement.users = {{"MANAGER", ""}};
    ASSERT_TRUE(CreateCompany(other, replacement).ok());
    std::filesystem::rename(SetupFileOf(other), SetupFileOf(folder_));

    ASSERT_TRUE(Done(workspace.Connect(folder_.string(), "MANAGER", "")));
    auto setup = Made(workspace.CreateObjectAs<SetupData>("SetupData"));
    ASSERT_TRUE(setup && setup->Read());
    // Reading the new name shows Connect opened the replacement file, not a kept handle to the old
    // one.
    EXPECT_EQ(setup->Get(sdo::field::kCompanyName)->ToText(), "Replacement Ltd");
}

OVRIN_ON_BOTH_BACKENDS(WorkspaceTest);

TEST(LoginVerifierTest, RemembersOnlyTheExactPasswordAndHash) {
    std::string hash = HashPassword("right").value();
    LoginVerifier verifier;
    // The key joins company and user. A correct password is remembered, but a wrong one after that
    // is still refused, and a new hash for the same key makes the remembered password no longer
    // count.
    EXPECT_FALSE(verifier.Verify("company\nUSER", hash, "wrong"));
    EXPECT_TRUE(verifier.Verify("company\nUSER", hash, "right"));
    EXPECT_TRUE(verifier.Verify("company\nUSER", hash, "right"));
    EXPECT_FALSE(verifier.Verify("company\nUSER", hash, "wrong"));
    // A changed password: the remembered sign-in no longer counts.
    std::string changed = HashPassword("new").value();
    EXPECT_FALSE(verifier.Verify("company\nUSER", changed, "right"));
    EXPECT_TRUE(verifier.Verify("company\nUSER", changed, "new"));
}

class BadCompanyTest : public ::testing::Test {
  protected:
    // Lists every path under the test home in sorted order, so listings taken before and after can
    // be compared to show nothing was created.
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path())) {
            names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    ovrin::testing::TempHome home_;
    SdoEngine engine_;
};

TEST_F(BadCompanyTest, ConnectFailsClearlyAndCreatesNothing) {
    std::filesystem::create_directories(home_ / "empty");
    std::filesystem::create_directories(home_ / "garbage");
    std::filesystem::create_directories(home_ / "blank");
    std::filesystem::create_directories(home_ / "other");
    const std::string garbage = "This is not a database, just text that happens to be here.\n";
    // garbage holds plain text, blank an empty setup.dta, and other a SQLite database with an
    // unrelated table: three different ways of not being company data.
    ASSERT_TRUE(WriteWholeFile(home_ / "garbage/setup.dta", garbage).ok());
    ASSERT_TRUE(WriteWholeFile(home_ / "blank/setup.dta", "").ok());
    {
        auto other = db::sqlite::Connection::Open((home_ / "other/setup.dta").string(),
                                                  db::sqlite::Connection::Mode::ReadWriteCreate);
        ASSERT_TRUE(other.ok() && other->Exec("CREATE TABLE t(x)").ok());
    }
    std::vector<std::string> before = Listing();
    struct Case {
        std::string folder;
        const char* says;
    };
    // Every refusal is kBadCompany, told apart by its message; an empty folder string counts as
    // not existing.
    for (const Case& c :
         {Case{(home_ / "missing").string(), "does not exist"}, Case{"", "does not exist"},
          Case{(home_ / "empty").string(), "holds no setup.dta"},
          Case{(home_ / "garbage").string(), "damaged or not company data"},
          Case{(home_ / "blank").string(), "not company data"},
          Case{(home_ / "other").string(), "not company data"}}) {
        Workspace& workspace = engine_.Workspaces().Add("MainSpace");
        Status refused = workspace.Connect(c.folder, "MANAGER", "");
        EXPECT_EQ(CodeOf(refused), kBadCompany);
        EXPECT_NE(refused.error().find(c.says), std::string::npos)
            << c.folder << ": " << refused.error();
    }
    // Nothing was created or changed, and the garbage file still holds its text.
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(ReadWholeFile(home_ / "garbage/setup.dta").value(), garbage);
}

TEST_F(BadCompanyTest, ReadOnlyFolderFailsClearly) {
    CompanyDefinition definition;
    definition.name = "Read Only Ltd";
    ASSERT_TRUE(CreateCompany(home_ / "ro", definition).ok());
    for (auto folder : {home_.path(), home_ / "ro"}) {
        // Group and others lose write access to both the home and company folders. The attempt
        // below runs through RunUnprivileged and is expected to meet a read-only folder.
        std::filesystem::permissions(
            folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
    }
    std::vector<std::string> before = Listing();
    int result = ovrin::testing::RunUnprivileged([this] {
        SdoEngine engine;
        Workspace& workspace = engine.Workspaces().Add("MainSpace");
        Status refused = workspace.Connect((home_ / "ro").string(), "MANAGER", "");
        if (refused) return 1;
        // The return code tells which check failed: 1 if Connect succeeded, 2 if the message lacks
        // "read-only", 0 if all went as expected.
        return refused.error().find("read-only") == std::string::npos ? 2 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Listing(), before);
}

TEST_F(BadCompanyTest, ObjectsNeedAConnectionAndAKnownName) {
    ovrin::testing::TempHome home;
    CompanyDefinition definition;
    definition.name = "Objects Ltd";
    ASSERT_TRUE(CreateCompany(home / "c", definition).ok());
    Workspace& workspace = engine_.Workspaces().Add("MainSpace");
    // Creating an object before Connect fails with kNotConnected.
    EXPECT_EQ(CodeOf(workspace.CreateObject("StockRecord")), kNotConnected);
    ASSERT_TRUE(workspace.Connect((home / "c").string(), "MANAGER", ""));
    // An unknown object name, or a known one asked for as the wrong type, gives kUnknownObject.
    // Names match regardless of case, as "stockpost" shows.
    EXPECT_EQ(CodeOf(workspace.CreateObject("SalesRecord")), kUnknownObject);
    EXPECT_EQ(CodeOf(workspace.CreateObjectAs<StockRecord>("StockPost")), kUnknownObject);
    EXPECT_NE(Made(workspace.CreateObjectAs<StockPost>("stockpost")), nullptr);
    // Connecting a workspace that is already connected is refused rather than treated as a
    // reconnect.
    EXPECT_EQ(CodeOf(workspace.Connect((home / "c").string(), "MANAGER", "")), kAlreadyConnected);
}

}  // namespace
}  // namespace ovrin::sdo
