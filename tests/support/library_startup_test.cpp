/*
 * Runs LibraryStartup end to end on a test library, with scripted answers to each start-up dialog,
 * and records the prompts, the main windows opened and what the settings store keeps.
 * ScriptedDialogs stands in for the user: each hook counts its calls and answers from fields the
 * test sets before calling Start. Scripted logins are used front first, so a list scripts
 * successive attempts. LibraryStartupTest builds test companies and points the installation or the
 * store at one, then calls Start, whose window callback only counts. Because tests call Start
 * several times on one fixture, counters and store contents carry over between calls.
 */
#include "support/library_startup.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_file.h"
#include "program_info.h"
#include "support/company_identity.h"
#include "support/licence.h"
#include "support/settings_io.h"
#include "support/single_instance.h"
#include "support/text_file.h"
#include "test_support/library_fixture.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin {
namespace {

// Answers the start-up dialogs from the test.
class ScriptedDialogs : public StartupDialogs {
  public:
    // An empty choose_path stands for the user cancelling the chooser. Otherwise the path goes
    // into the session unchecked, and the start-up code must validate it.
    bool ChooseDataPath(SageSession& session) override {
        ++path_asked;
        if (choose_path.empty()) return false;
        session.SageDataPath = choose_path;
        return true;
    }
    // With no scripted logins left, the dialog counts as cancelled. on_login runs before the
    // credentials are copied, so a test can change the environment while the user would be typing.
    bool Login(SageSession& session) override {
        ++login_asked;
        if (logins.empty()) {
            session.LoginCancelled = true;
            return false;
        }
        if (on_login) on_login();
        session.SageUserName = logins.front().first;
        session.SagePassword = logins.front().second;
        session.LoginCancelled = false;
        // Each attempt uses one pair, so {{"MANAGER", "wrong"}, {"manager", "secret"}} scripts a
        // failed sign-in followed by a good one.
        logins.erase(logins.begin());
        return true;
    }
    void ShowOptions() override { ++options_shown; }
    bool AgreeToLicence() override {
        ++licence_shown;
        return agree;
    }
    bool BringRunningCopyForward() override {
        ++forward_asked;
        return running_copy_answers;
    }
    // Answer to the request to bring an already running copy forward; false makes the start tell
    // the user that a copy runs.
    bool running_copy_answers = false;
    int forward_asked = 0;
    // Defaults to agreeing, so tests not about the licence get past it.
    bool agree = true;
    int licence_shown = 0;
    std::string choose_path;
    int options_shown = 0;
    std::vector<std::pair<std::string, std::string>> logins;
    std::function<void()> on_login;  // as the user types the password
    int path_asked = 0;
    int login_asked = 0;
};

// Builds on LibraryTest, which supplies the library_, home_ and prompts_ used below.
class LibraryStartupTest : public ovrin::testing::LibraryTest {
  protected:
    LibraryStartupTest() {}
    // The defaults give a company accepted by the data version check. Its single MANAGER user has
    // no password, so sign-in needs no login dialog. qty_decimals 3 is later checked as the value
    // read back from the company.
    void MakeCompany(const std::filesystem::path& folder, const std::string& password = "",
                     const std::string& data_version = "31.0.378.0") {
        sdo::CompanyDefinition definition;
        definition.data_version = data_version;
        definition.name = "Startup Ltd";
        definition.qty_decimals = 3;
        definition.users = {{"MANAGER", password}};
        ovrin::testing::MakeTestCompany(folder, definition);
    }
    // The demo company, the engine of its version, and the demo as the installation's last
    // company: the start opens it without asking.
    void InstallDemoAsLastCompany(const std::string& password = "") {
        MakeCompany(library_.installation.DemoCompany(), password);
        // ASSERT_ in a helper only returns from the helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        std::filesystem::create_directories(library_.installation.EngineFolder());
        ASSERT_TRUE(
            WriteTextFile(library_.installation.EngineVersionFile().string(), "VERSION=31.0.378.0")
                .ok());
        // The last path is stored with a trailing slash. The first test expects the session path
        // and the stored path without it, so start-up must drop it.
        ASSERT_TRUE(library_.installation
                        .SetLastDataPath(library_.installation.DemoCompany().string() + "/")
                        .ok());
    }
    // MainWindowClosed means the callback ran, that is, the window was opened and has already
    // returned.
    StartupResult Start() {
        return LibraryStartup(library_, dialogs_, [this] { ++windows_opened_; });
    }
    // The fourth argument is Get's default when the key is absent; without it Get yields
    // registry::kNotFound.
    std::string StoredDataPath() {
        return library_.store.Get("Ovrin AI", kProgramSection, kDataPathKey, "").value();
    }

    ScriptedDialogs dialogs_;
    int windows_opened_ = 0;
};

// The demo company with an empty password opens without any dialog. Because no options are stored
// for it, the user is told they are not set up and the options dialog is shown once.
TEST_F(LibraryStartupTest, LastCompanyOfTheInstallationSignsInWithoutAsking) {
    ASSERT_NO_FATAL_FAILURE(InstallDemoAsLastCompany());
    EXPECT_EQ(Start(), StartupResult::MainWindowClosed);
    EXPECT_EQ(windows_opened_, 1);
    EXPECT_EQ(dialogs_.path_asked + dialogs_.login_asked, 0);
    EXPECT_EQ(library_.values.Session.SageDataPath, library_.installation.DemoCompany().string());
    EXPECT_EQ(StoredDataPath(), library_.installation.DemoCompany().string());
    EXPECT_EQ(library_.values.Company.QtyDecimals, 3);
    // The session is no longer connected once the window callback has returned.
    EXPECT_FALSE(library_.values.Session.SageConnected);
    EXPECT_EQ(library_.values.CacheTag, CacheTag(library_.values.Session.SageDataPath));
    EXPECT_EQ(prompts_.messages,
              (std::vector<std::string>{std::string(kProgramTitle) + "|" + kOptionsNotSetUp}));
    EXPECT_EQ(dialogs_.options_shown, 1);
}

// Options that cannot be read are not taken for a first run: the start stops and says why, and
// nothing is written over what the store holds.
TEST_F(LibraryStartupTest, OptionsThatCannotBeReadStopTheStartAndAreNotWrittenOver) {
    // The password forces the login dialog, and its on_login hook is where the store gets broken.
    ASSERT_NO_FATAL_FAILURE(InstallDemoAsLastCompany("S3cret-Pa55!"));
    const std::string section =
        CompanySettingsSection(library_.installation.DemoCompany().string());
    const std::string first = SettingItemName(SettingItem::CacheSelectionField);
    // One option is saved for this company first, so there is a stored value that must survive the
    // failed start.
    ASSERT_TRUE(library_.store.Save("Ovrin AI", section, first, "WEB_PUBLISH").ok());
    // The store's table is taken away while the user types the password: every read after
    // that fails.
    auto rename = [&](const char* sql) {
        auto other = db::sqlite::Connection::Open((home_ / "config/settings.db").string(),
                                                  db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(other.ok()) << other.error();
        ASSERT_TRUE(other->Exec(sql).ok());
    };
    dialogs_.logins = {{"MANAGER", "S3cret-Pa55!"}};
    dialogs_.on_login = [&] { rename("ALTER TABLE setting RENAME TO kept_aside"); };

    EXPECT_EQ(Start(), StartupResult::Ended);
    EXPECT_EQ(windows_opened_, 0);
    EXPECT_EQ(dialogs_.options_shown, 0);
    ASSERT_FALSE(prompts_.messages.empty());
    const std::string told = std::string(kProgramTitle) + "|" + kOptionsNotRead;
    // rfind(told, 0) == 0 checks that the message starts with the text; detail may follow it.
    EXPECT_EQ(prompts_.messages.back().rfind(told, 0), 0u) << prompts_.messages.back();

    // The table is restored only to prove nothing was written: the saved option keeps its value,
    // and an option never saved is still absent instead of holding a first-run default.
    rename("ALTER TABLE kept_aside RENAME TO setting");
    EXPECT_EQ(library_.store.Get("Ovrin AI", section, first).value(), "WEB_PUBLISH");
    EXPECT_EQ(
        library_.store.Get("Ovrin AI", section, SettingItemName(SettingItem::CacheProductList))
            .value(),
        registry::kNotFound);
}

// A stored path to a folder that does not exist is reported with that path. The chooser is then
// asked once, and the chosen path replaces the old one in the store.
TEST_F(LibraryStartupTest, InvalidStoredPathIsReportedThenChosenAgain) {
    MakeCompany(home_ / "Chosen");
    ASSERT_TRUE(
        library_.store.Save("Ovrin AI", kProgramSection, kDataPathKey, (home_ / "Gone").string())
            .ok());
    dialogs_.choose_path = (home_ / "Chosen").string();
    EXPECT_EQ(Start(), StartupResult::MainWindowClosed);
    ASSERT_FALSE(prompts_.messages.empty());
    EXPECT_EQ(prompts_.messages[0],
              std::string(kProgramTitle) + "|Invalid Data Path " + (home_ / "Gone").string());
    EXPECT_EQ(dialogs_.path_asked, 1);
    EXPECT_EQ(StoredDataPath(), (home_ / "Chosen").string());
}

// The first start has no stored path and no chooser answer. The second has a chooser answer but no
// scripted logins, so it stops at the login dialog.
TEST_F(LibraryStartupTest, CancelledDialogsEndTheProgram) {
    EXPECT_EQ(Start(), StartupResult::Ended);  // no company anywhere, data path cancelled
    EXPECT_EQ(dialogs_.path_asked, 1);
    MakeCompany(home_ / "Locked", "secret");
    dialogs_.choose_path = (home_ / "Locked").string();
    EXPECT_EQ(Start(), StartupResult::Ended);  // wrong (empty) password, login cancelled
    EXPECT_EQ(dialogs_.login_asked, 1);
    EXPECT_EQ(windows_opened_, 0);
}

// The first attempt fails, so the dialog comes back. The lower-case name then signs in, and it is
// stored exactly as typed.
TEST_F(LibraryStartupTest, LoginDialogUntilTheSignInWorks) {
    MakeCompany(home_ / "Locked", "secret");
    ASSERT_TRUE(
        library_.store.Save("Ovrin AI", kProgramSection, kDataPathKey, (home_ / "Locked").string())
            .ok());
    dialogs_.logins = {{"MANAGER", "wrong"}, {"manager", "secret"}};
    EXPECT_EQ(Start(), StartupResult::MainWindowClosed);
    EXPECT_EQ(dialogs_.login_asked, 2);
    EXPECT_EQ(library_.store.Get("Ovrin AI", kProgramSection, kUserNameKey).value(), "manager");
    // The password itself is never kept in the store.
    for (const auto& [key, value] : library_.store.GetAll("Ovrin AI", kProgramSection).value()) {
        EXPECT_EQ(value.find("secret"), std::string::npos) << key;
    }
}

// The old data version is refused, so the chooser is asked and the session ends on the good
// company. substr(0, 31) is the 30-character refusal title plus the "|" separator.
TEST_F(LibraryStartupTest, RefusedDataVersionAsksForAnotherCompany) {
    MakeCompany(home_ / "Old", "", "23.0.3.139");
    MakeCompany(home_ / "Good");
    ASSERT_TRUE(
        library_.store.Save("Ovrin AI", kProgramSection, kDataPathKey, (home_ / "Old").string())
            .ok());
    dialogs_.choose_path = (home_ / "Good").string();
    EXPECT_EQ(Start(), StartupResult::MainWindowClosed);
    EXPECT_EQ(dialogs_.path_asked, 1);
    ASSERT_FALSE(prompts_.messages.empty());
    EXPECT_EQ(prompts_.messages[0].substr(0, 31), "Incorrect Sage 50 Data Version|");
    EXPECT_EQ(library_.values.Session.SageDataPath, (home_ / "Good").string());
}

// Refusing ends the start with no window. Agreeing stores the agreement and ends the first run.
// The third start does not show the licence, so it was shown twice over three starts.
TEST_F(LibraryStartupTest, LicenceIsAgreedOnceOrTheProgramEnds) {
    MakeCompany(home_ / "Good");
    ASSERT_TRUE(
        library_.store.Save("Ovrin AI", kProgramSection, kDataPathKey, (home_ / "Good").string())
            .ok());
    dialogs_.agree = false;
    EXPECT_EQ(Start(), StartupResult::Ended);
    EXPECT_EQ(windows_opened_, 0);
    dialogs_.agree = true;
    EXPECT_EQ(Start(), StartupResult::MainWindowClosed);
    EXPECT_EQ(library_.store.Get("Ovrin AI", kProgramSection, kEulaAgreeKey).value(), "Y");
    EXPECT_EQ(library_.store.Get("Ovrin AI", kProgramSection, kFirstRunKey).value(), "N");
    EXPECT_EQ(Start(), StartupResult::MainWindowClosed);
    EXPECT_EQ(dialogs_.licence_shown, 2);  // not asked again once agreed
}

// The batch poster records the agreement the same way: the window does not ask again.
TEST_F(LibraryStartupTest, LicenceAgreedByAnotherFrontEndIsNotAskedAgain) {
    MakeCompany(home_ / "Good");
    ASSERT_TRUE(
        library_.store.Save("Ovrin AI", kProgramSection, kDataPathKey, (home_ / "Good").string())
            .ok());
    // The agreement is recorded in the program's store entries that start-up reads, so recording
    // it beforehand skips the dialog.
    EXPECT_FALSE(LicenceAgreed(library_.Program()));
    ASSERT_TRUE(RecordLicenceAgreement(library_.Program()).ok());
    EXPECT_TRUE(LicenceAgreed(library_.Program()));
    EXPECT_EQ(Start(), StartupResult::MainWindowClosed);
    EXPECT_EQ(dialogs_.licence_shown, 0);
}

// Uses a bare TempHome with no library fixture. A missing document is an error that names its full
// expected path.
TEST(LicenceTextTest, DocumentReadAsPlainTextOrReportedMissing) {
    ovrin::testing::TempHome home;
    Result<std::string> missing = LicencePlainText(home.path().string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              "Sorry - The licence file " + (home / "Eula.rtf").string() + " is missing.");
    ASSERT_TRUE(WriteTextFile((home / "Eula.rtf").string(),
                              "{\\rtf1\\ansi{\\b Terms}\\par Caf\\'e9 \\u8364? ok\\par}")
                    .ok());
    Result<std::string> text = LicencePlainText(home.path().string());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value(), "Terms\nCaf\xC3\xA9 \xE2\x82\xAC ok\n");
}

// The first start shows that, without the switch, the flag set by the test survives. Once
// NoInternet is stored in the shared global section, start-up clears it.
TEST_F(LibraryStartupTest, NoInternetSwitchTurnsTheVersionCheckOff) {
    MakeCompany(home_ / "Good");
    ASSERT_TRUE(
        library_.store.Save("Ovrin AI", kProgramSection, kDataPathKey, (home_ / "Good").string())
            .ok());
    library_.values.UpdateCheckOnStart = true;
    EXPECT_EQ(Start(), StartupResult::MainWindowClosed);
    EXPECT_TRUE(library_.values.UpdateCheckOnStart);
    ASSERT_TRUE(
        library_.store.Save(kSharedAppName, registry::kGlobalSection, "NoInternet", "Y").ok());
    EXPECT_EQ(Start(), StartupResult::MainWindowClosed);
    EXPECT_FALSE(library_.values.UpdateCheckOnStart);
}

// With NoInternet on, no check runs, so only the stored value decides what is recalled. A value is
// kept and shown only if it parses as a version strictly newer than the running one. Otherwise it
// is deleted from the store and the text stays empty.
TEST_F(LibraryStartupTest, RememberedUpdateIsRecalledWhileNewerAndDroppedOnceNot) {
    MakeCompany(home_ / "Good");
    ASSERT_TRUE(
        library_.store.Save("Ovrin AI", kProgramSection, kDataPathKey, (home_ / "Good").string())
            .ok());
    ASSERT_TRUE(
        library_.store.Save(kSharedAppName, registry::kGlobalSection, "NoInternet", "Y").ok());
    const std::string running = std::to_string(kVersionMajor) + "." +
                                std::to_string(kVersionMinor) + "." +
                                std::to_string(kVersionRevision);
    const std::string next_revision = std::to_string(kVersionMajor) + "." +
                                      std::to_string(kVersionMinor) + "." +
                                      std::to_string(kVersionRevision + 1);
    struct Case {
        std::string stored;
        std::string recalled;  // NewVersionText after start-up; "" for a dropped value
    };
    const Case cases[] = {
        {next_revision, next_revision},
        {running + ".1", running + ".1"},
        {std::to_string(kVersionMajor + 1) + ".0", std::to_string(kVersionMajor + 1) + ".0"},
        {running, ""},
        {running + ".0", ""},  // the running version written longer is not newer
        {std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor), ""},
        {"0.9.9", ""},
        {next_revision + " <a href=\"https://evil.example\">x</a>", ""},  // not a version
        {"", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            library_.store.Save("Ovrin AI", kProgramSection, kNewVersionKey, c.stored).ok());
        library_.values.NewVersionText.clear();
        library_.values.UpdateCheckOnStart = true;
        EXPECT_EQ(Start(), StartupResult::MainWindowClosed) << c.stored;
        EXPECT_FALSE(library_.values.UpdateCheckOnStart);
        EXPECT_EQ(library_.values.NewVersionText, c.recalled) << c.stored;
        std::string kept = library_.store.Get("Ovrin AI", kProgramSection, kNewVersionKey).value();
        // A dropped value is removed from the store, not just ignored.
        EXPECT_EQ(kept, c.recalled.empty() ? registry::kNotFound : c.stored) << c.stored;
    }
}

// The test takes the single-instance lock itself in home_/config, so every Start here meets a
// running copy.
TEST_F(LibraryStartupTest, SecondCopyIsRefused) {
    MakeCompany(library_.installation.DemoCompany());
    Result<FileLock> first = ClaimSingleInstance(home_ / "config");
    ASSERT_TRUE(first.ok());
    // The running copy cannot be asked to come forward: the user is told it runs.
    EXPECT_EQ(Start(), StartupResult::Ended);
    EXPECT_EQ(prompts_.messages, (std::vector<std::string>{std::string(kProgramTitle) + "|" +
                                                           AlreadyRunningMessage()}));
    EXPECT_EQ(dialogs_.forward_asked, 1);
    // It shows its window instead: nothing to tell, and still no second window.
    dialogs_.running_copy_answers = true;
    prompts_.messages.clear();
    EXPECT_EQ(Start(), StartupResult::Ended);
    EXPECT_EQ(prompts_.messages, std::vector<std::string>{});
    EXPECT_EQ(dialogs_.forward_asked, 2);
    EXPECT_EQ(windows_opened_, 0);
}

}  // namespace
}  // namespace ovrin
