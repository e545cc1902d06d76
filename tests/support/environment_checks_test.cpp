/*
 * Exercises CheckCompanyEnvironment against a demo installation built in the fixture, and reads
 * back what it showed through RecordingPrompts, which records each message as "title|text". Some
 * cases refuse the company: a missing engine, an engine older than the data, or data outside the
 * installation's version range. Others only warn and still let the company open: a company missing
 * from the list, duplicate names, the application object switch and several running copies of the
 * accounts program. Settings that change the checks are written to the shared global section of
 * the settings store before the call. Two further tests cover folder identifiers and where the
 * documents folder is found.
 */
#include "support/environment_checks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "demo/demo_installation.h"
#include "platform/sdo/company_file.h"
#include "support/settings_io.h"
#include "support/text_file.h"
#include "test_support/child_process.h"
#include "test_support/library_fixture.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin {
namespace {

class EnvironmentChecksTest : public ovrin::testing::LibraryTest {
  protected:
    // The demo is installed into the fixture's installation before each test, so a test starts
    // from a company that passes every check.
    EnvironmentChecksTest() : ovrin::testing::LibraryTest("Sage/Accounts") {
        EXPECT_TRUE(demo::InstallDemo(library_.installation).ok());
    }
    // Builds a company folder under the home with the given data version, but does not add it to
    // the installation's company list. The warning test depends on it being left out of that list.
    std::string MakeCompany(const char* name, const char* version) {
        sdo::CompanyDefinition definition;
        definition.name = name;
        definition.data_version = version;
        std::filesystem::path folder = home_ / name;
        ovrin::testing::MakeTestCompany(folder, definition);
        return folder.string();
    }
    // Saved under the shared application name in the global section, which is where the checks
    // read their switches.
    void Switch(const char* key, const char* value) {
        ASSERT_TRUE(library_.store.Save(kSharedAppName, registry::kGlobalSection, key, value).ok());
    }
};

TEST_F(EnvironmentChecksTest, TheDemoCompanyPassesEveryCheck) {
    EXPECT_TRUE(CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts,
                                        library_.installation.DemoCompany().string()));
    // Nothing is shown for a company that passes.
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(EnvironmentChecksTest, EngineMissingOrOlderThanTheDataRefuses) {
    std::string demo = library_.installation.DemoCompany().string();
    // With the engine version file gone, the engine counts as not installed. The refusal text is
    // returned as the error and is also shown under its own title.
    std::filesystem::remove(library_.installation.EngineVersionFile());
    Status refused =
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, demo);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Sage 50 v31 SDO has not been installed on this computer");
    EXPECT_EQ(prompts_.messages.back(),
              "SDO Not Found|Sage 50 v31 SDO has not been installed on this computer");
    // Writing a version older than the data makes the check refuse. The message quotes the version
    // exactly as read from the file.
    ASSERT_TRUE(
        WriteTextFile(library_.installation.EngineVersionFile().string(), "VERSION=30.0.170.0\r\n")
            .ok());
    EXPECT_FALSE(
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, demo));
    EXPECT_EQ(prompts_.messages.back(), "Bad SDO Version|Your Sage SDO is v30.0.170.0");
}

TEST_F(EnvironmentChecksTest, CompanyListWarnsButOpens) {
    // The data version is in range but the company is not in the list, so there is one warning and
    // the check still returns true.
    std::string unlisted = MakeCompany("Unlisted Ltd", "31.0.378.0");
    EXPECT_TRUE(
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, unlisted));
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_NE(prompts_.messages[0].find("WARNING - Company name was not found in your Sage v31"),
              std::string::npos);
    // The same name registered at two paths triggers a duplicate-names warning, and the company
    // still opens.
    ASSERT_TRUE(library_.installation.RegisterCompany({"Unlisted Ltd", "31.0.378.0", "/a"}).ok());
    ASSERT_TRUE(library_.installation.RegisterCompany({"Unlisted Ltd", "31.0.378.0", "/b"}).ok());
    EXPECT_TRUE(
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, unlisted));
    EXPECT_NE(prompts_.messages.back().find("duplicate company names"), std::string::npos);
}

TEST_F(EnvironmentChecksTest, ApplicationObjectSwitch) {
    // With the switch on, a company with old data gets an error message, yet the check does not
    // refuse it.
    Switch("UseAppObj", "Y");
    std::string old = MakeCompany("Old Object Ltd", "28.0.184.0");
    ASSERT_TRUE(library_.installation.RegisterCompany({"Old Object Ltd", "28", old}).ok());
    EXPECT_TRUE(
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, old));
    EXPECT_EQ(prompts_.messages.back(),
              "Application Object|ERROR The Sage Application Object is missing");

    // With the confirm answered yes, the check reports that the application object is discontinued
    // for current data and stores the switch as "N".
    prompts_.confirm_answer = true;
    EXPECT_TRUE(CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts,
                                        library_.installation.DemoCompany().string()));
    EXPECT_NE(prompts_.messages.back().find("discontinued the Application Object in Sage 50 v29+"),
              std::string::npos);
    EXPECT_EQ(library_.store.Get(kSharedAppName, registry::kGlobalSection, "UseAppObj").value(),
              "N");
}

TEST_F(EnvironmentChecksTest, InstantInstallationOpensInstantDataByItsOwnRule) {
    // The version file marks the installation as the instant variant. InstallationBits reads the
    // PLATFORM line. Under this variant, instant data of version 15 opens with no message.
    ASSERT_TRUE(WriteTextFile(library_.installation.VersionFile().string(),
                              "VERSION=15.0.10.10\r\nVARIANT=INSTANT\r\nPLATFORM=32bit\r\n")
                    .ok());
    EXPECT_EQ(InstallationBits(library_.installation), "32bit");
    std::string instant = MakeCompany("Instant Ltd", "15.0.10.10");
    ASSERT_TRUE(library_.installation.RegisterCompany({"Instant Ltd", "15.0.10.10", instant}).ok());
    EXPECT_TRUE(
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, instant));
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.messages.front();

    // Version 14 is below the instant range of 15 to 31, so the check refuses, and the message
    // lists both ranges followed by the update advice.
    std::string older = MakeCompany("Older Instant Ltd", "14.1.26.246");
    ASSERT_TRUE(
        library_.installation.RegisterCompany({"Older Instant Ltd", "14.1.26.246", older}).ok());
    EXPECT_FALSE(
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, older));
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_EQ(prompts_.messages[0],
              "Incorrect Sage Instant Data Version|The selected Sage Instant data files are "
              "version 14.1.26.246\nThis program will only work with Sage 50 versions 24 to 31 or "
              "Sage Instant versions 15 to 31\n" +
                  UpdateAdvice());

    // The same data under a Sage 50 installation is outside its range.
    ASSERT_TRUE(
        WriteTextFile(library_.installation.VersionFile().string(), "VERSION=31.0.378.0\r\n").ok());
    // The same version 15 data under a non-instant installation is measured against 24 to 31 only,
    // so it is refused.
    EXPECT_FALSE(
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, instant));
    EXPECT_EQ(prompts_.messages.back(),
              "Incorrect Sage 50 Data Version|The selected Sage 50 data files are version "
              "15.0.10.10\nThis program will only work with Sage 50 versions 24 to 31\n" +
                  UpdateAdvice());
}

TEST_F(EnvironmentChecksTest, SeveralRunningCopiesOfTheAccountsProgramAreReported) {
    // Two copies of a program that lives in the installation folder.
    std::filesystem::path program = library_.installation.root() / "Sage.exe";
    // A copy of sleep is placed in the installation folder so the running processes count as
    // copies of the accounts program. The argument keeps them alive for 30 seconds.
    std::filesystem::copy_file("/bin/sleep", program);
    std::vector<pid_t> copies;
    for (int i = 0; i < 2; ++i) {
        pid_t child = fork();
        if (child == 0) {
            execl(program.c_str(), "Sage.exe", "30", static_cast<char*>(nullptr));
            // Reached only if exec fails. Leaving at once stops the child from running the rest of
            // the test.
            _exit(127);
        }
        copies.push_back(child);
    }
    // Polls every 10 ms for up to 200 rounds, about two seconds, until both copies are seen.
    for (int wait = 0; wait < 200 && RunningAccountsPrograms(library_.installation) < 2; ++wait) {
        usleep(10000);
    }
    std::string demo = library_.installation.DemoCompany().string();
    EXPECT_TRUE(
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, demo));
    EXPECT_EQ(prompts_.messages,
              (std::vector<std::string>{"Ambiguous Company Name|2 instances of Sage are open."}));
    // With NoMultiWin set, the copies are no longer reported, so the message count stays at one.
    Switch("NoMultiWin", "Y");
    EXPECT_TRUE(
        CheckCompanyEnvironment(library_.installation, library_.store, library_.prompts, demo));
    EXPECT_EQ(prompts_.messages.size(), 1u);
    // Kills the copies so they do not outlive the test.
    for (pid_t child : copies)
        ovrin::testing::KillChild(child);
}

TEST(FolderIdentifiersTest, EveryIdentifierHasAFolder) {
    for (const char* id :
         {"ADMINTOOLS", "COMMON_ADMINTOOLS", "APPDATA", "COMMON_APPDATA", "COMMON_DOCUMENTS",
          "COOKIES", "HISTORY", "INTERNET_CACHE", "LOCAL_APPDATA", "MYPICTURES", "PERSONAL",
          "PROGRAM_FILES", "PROGRAM_FILES_COMMON", "SYSTEM", "WINDOWS", "APPPATH"}) {
        // Each listed identifier resolves to a non-empty path, and an unknown one resolves to an
        // empty string.
        EXPECT_FALSE(ResolveFolderIdentifier(id).empty()) << id;
    }
    EXPECT_EQ(ResolveFolderIdentifier("NOT_A_FOLDER"), "");
    EXPECT_TRUE(std::filesystem::is_directory(ResolveFolderIdentifier("APPPATH")));
}

// The documents beside the program in a build folder, under share/ when installed.
TEST(FolderIdentifiersTest, DocumentsFolderFollowsTheLayout) {
    // Each case creates files under a fresh root, names the program folder relative to it, and
    // gives the folder expected back.
    struct Case {
        const char* layout;
        std::vector<const char*> files;  // made under the root
        const char* program;
        const char* expected;
    };
    // The program folder wins whenever it holds a document file. A share folder is used only when
    // it holds one of the documents. A folder named like a document, or no documents anywhere,
    // falls back to the program folder.
    const Case cases[] = {
        {"build folder", {"app/Help.rtf", "app/Eula.rtf"}, "app", "app"},
        {"tool beside the licence only", {"tools/Eula.rtf"}, "tools", "tools"},
        {"installed",
         {"usr/share/ovrin-torvadin/Help.rtf", "usr/share/ovrin-torvadin/Eula.rtf"},
         "usr/bin",
         "usr/share/ovrin-torvadin"},
        {"installed, given with a trailing slash",
         {"usr/share/ovrin-torvadin/Help.rtf"},
         "usr/bin/",
         "usr/share/ovrin-torvadin"},
        {"beside wins over installed",
         {"usr/bin/Help.rtf", "usr/share/ovrin-torvadin/Help.rtf"},
         "usr/bin",
         "usr/bin"},
        {"share folder without documents",
         {"usr/share/ovrin-torvadin/README"},
         "usr/bin",
         "usr/bin"},
        {"a folder named like a document", {"usr/bin/Help.rtf/x"}, "usr/bin", "usr/bin"},
        {"nothing anywhere", {}, "usr/bin", "usr/bin"},
    };
    for (const Case& c : cases) {
        // A fresh root for each case keeps files from one case out of the next. It is removed at
        // the end of the loop.
        std::filesystem::path root = ovrin::testing::MakeTempFolder("documents");
        std::filesystem::create_directories(root / "usr/bin");
        for (const char* file : c.files) {
            std::filesystem::create_directories((root / file).parent_path());
            ASSERT_TRUE(WriteTextFile((root / file).string(), "{\\rtf1 x}").ok());
        }
        std::filesystem::path found = DocumentsFolderFor(root / c.program);
        // Both sides are made canonical, so a trailing slash or a different spelling of the temp
        // path still compares equal.
        EXPECT_EQ(std::filesystem::weakly_canonical(found),
                  std::filesystem::weakly_canonical(root / c.expected))
            << c.layout;
        std::filesystem::remove_all(root);
    }
}

}  // namespace
}  // namespace ovrin
