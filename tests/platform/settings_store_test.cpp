/*
 * Tests a settings store held in an SQLite file under a throwaway home folder. They cover the mode
 * given to the file and its log files, the messages for empty names, a missing value versus an
 * empty one, names that ignore case, non-text data, and a damaged or unwritable file. They also
 * check that nothing is lost when two processes write at once or when a saver is killed. Each test
 * gets a fresh TempHome from the fixture, and tests reopen the store with OpenStore to see what
 * reached the file. Child processes report back through their exit codes, collected with
 * WaitChild.
 */
#include "platform/registry/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/base/whole_file.h"
#include "platform/db/sqlite_connection.h"
#include "test_support/child_process.h"
#include "test_support/temp_home.h"

namespace ovrin::registry {
namespace {

using ovrin::testing::StartChild;
using ovrin::testing::TempHome;
using ovrin::testing::WaitChild;

class SettingsStoreTest : public ::testing::Test {
  protected:
    // Reports a failed open as a non-fatal expectation carrying the store's message, then hands
    // the store back by move.
    SettingsStore OpenStore() {
        Result<SettingsStore> store = SettingsStore::Open(file_);
        EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error());
        return std::move(store).value();
    }

    TempHome home_;
    // The config folder does not exist at first; the first test removes it before each open, so
    // Open is expected to create it.
    std::filesystem::path file_ = home_ / "config/settings.db";
};

// Keeps only the permission bits, including setuid, setgid and sticky, and drops the file-type
// bits so results compare with plain octal such as 0600.
mode_t ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

TEST_F(SettingsStoreTest, NewStoreIsTheOwnersAloneAndAnExistingOneKeepsItsMode) {
    // A file created as 0666 would come out 0644 under umask 022 and 0664 under 002, so getting
    // 0600 under both shows the store sets the mode itself.
    for (mode_t mask : {mode_t{022}, mode_t{002}}) {
        std::filesystem::remove_all(file_.parent_path());
        mode_t before = ::umask(mask);
        {
            SettingsStore store = OpenStore();
            ASSERT_TRUE(store.Save("App", "Section", "Key", "value").ok());
            // Its log files, while it is open, are the owner's alone too.
            for (const char* suffix : {"", "-wal", "-shm"}) {
                EXPECT_EQ(ModeOf(file_.string() + suffix), 0600u) << suffix << " umask " << mask;
            }
        }
        ::umask(before);
    }
    // The file left over from the 002 round is set to 0640; reopening and saving must keep that
    // mode rather than reset it to 0600.
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    ASSERT_TRUE(OpenStore().Save("App", "Section", "Key", "again").ok());
    EXPECT_EQ(ModeOf(file_), 0640u);
}

TEST_F(SettingsStoreTest, RewrittenFileKeepsItsModeAndANewOneFollowsTheUmask) {
    std::filesystem::path kept = home_ / "kept.ini", fresh = home_ / "fresh.ini";
    ASSERT_TRUE(WriteWholeFile(kept, "old").ok());
    ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
    // Under umask 027, the rewritten file keeps its existing 0600, while the fresh file gets 0666
    // with 027 masked off, which is 0640.
    mode_t before = ::umask(027);
    ASSERT_TRUE(WriteWholeFile(kept, "new").ok());
    ASSERT_TRUE(WriteWholeFile(fresh, "new").ok());
    ::umask(before);
    EXPECT_EQ(ModeOf(kept), 0600u);
    EXPECT_EQ(ReadWholeFile(kept).value(), "new");
    EXPECT_EQ(ModeOf(fresh), 0640u);
}

TEST_F(SettingsStoreTest, EmptyNamesGiveTheStoreMessages) {
    SettingsStore store = OpenStore();
    struct Case {
        const char* app;
        const char* section;
        const char* key;
        const char* message;
    };
    // Each case empties exactly one name and expects the same message from Get, Save and Delete.
    for (const Case& c : {Case{.app = "", .section = "S", .key = "K", .message = kAppNameEmpty},
                          Case{.app = "A", .section = "", .key = "K", .message = kSectionEmpty},
                          Case{.app = "A", .section = "S", .key = "", .message = kKeyEmpty}}) {
        SCOPED_TRACE(c.message);
        Result<std::string> read = store.Get(c.app, c.section, c.key);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.message);
        Status saved = store.Save(c.app, c.section, c.key, "v");
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), c.message);
        EXPECT_EQ(store.Delete(c.app, c.section, c.key).error(), c.message);
    }
    // GetAll takes no key, so only the app and section names are checked.
    EXPECT_EQ(store.GetAll("", "S").error(), kAppNameEmpty);
    EXPECT_EQ(store.GetAll("A", "").error(), kSectionEmpty);
}

TEST_F(SettingsStoreTest, MissingValueIsToldFromEmptyValue) {
    SettingsStore store = OpenStore();
    // With nothing stored and no default, Get succeeds with kNotFound rather than an error; given
    // the default "3", that default comes back.
    EXPECT_EQ(store.Get("Ovrin AI", "Options", "MinSearchLength").value(), kNotFound);
    EXPECT_EQ(store.Get("Ovrin AI", "Options", "MinSearchLength", "3").value(), "3");
    // A saved empty string is a real value, so Get returns "" until the Delete brings kNotFound
    // back.
    ASSERT_TRUE(store.Save("Ovrin AI", "Options", "MinSearchLength", "").ok());
    EXPECT_EQ(store.Get("Ovrin AI", "Options", "MinSearchLength").value(), "");
    ASSERT_TRUE(store.Delete("Ovrin AI", "Options", "MinSearchLength").ok());
    EXPECT_EQ(store.Get("Ovrin AI", "Options", "MinSearchLength").value(), kNotFound);
}

TEST_F(SettingsStoreTest, ValuesSurviveReopeningAndNamesIgnoreCase) {
    {
        SettingsStore store = OpenStore();
        // The value mixes UTF-8 bytes, a quote, a semicolon and an SQL comment marker, and must
        // come back byte for byte after reopening.
        ASSERT_TRUE(store.Save("Ovrin AI", "Sage", "DataPath", "/data/Cafe \xC3\xA9 'x'; --").ok());
        ASSERT_TRUE(store.Save("Ovrin AI", "Sage", kDefaultValueName, "unnamed").ok());
    }
    SettingsStore store = OpenStore();
    // Every name differs in case from the saved spelling, yet the value is still found.
    EXPECT_EQ(store.Get("OVRIN AI", "sage", "datapath").value(), "/data/Cafe \xC3\xA9 'x'; --");
    EXPECT_EQ(store.Get("Ovrin AI", "Sage", kDefaultValueName).value(), "unnamed");
    auto all = store.GetAll("Ovrin AI", "Sage");
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), 2u);
    // The default value name is expected first, then DataPath in the spelling it was saved with.
    EXPECT_EQ(all->at(0).first, kDefaultValueName);
    EXPECT_EQ(all->at(1).first, "DataPath");
}

TEST_F(SettingsStoreTest, NonTextDataIsReportedAsNotAString) {
    // The first open creates the file and its table; the store is dropped at once so the raw
    // connection can write.
    OpenStore();
    {
        auto db =
            db::sqlite::Connection::Open(file_.string(), db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(db.ok());
        // Puts a blob straight into the table, bypassing Save, so the store meets a value that is
        // not text.
        ASSERT_TRUE(db->Exec("INSERT INTO setting VALUES ('A', 'S', 'K', x'0102')").ok());
    }
    SettingsStore store = OpenStore();
    Result<std::string> read = store.Get("A", "S", "K");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), kNotAString);
}

TEST_F(SettingsStoreTest, DamagedFileIsReportedAndLeftAlone) {
    std::filesystem::create_directories(file_.parent_path());
    const std::string garbage(4096, '\x5a');
    ASSERT_TRUE(WriteWholeFile(file_, garbage).ok());
    Result<SettingsStore> store = SettingsStore::Open(file_);
    ASSERT_FALSE(store.ok());
    EXPECT_NE(store.error().find(kCouldNotCreateSection), std::string::npos) << store.error();
    EXPECT_EQ(ReadWholeFile(file_).value(), garbage);
}

TEST_F(SettingsStoreTest, UnwritableFolderIsReported) {
    std::filesystem::create_directories(file_.parent_path());
    // Readable by everyone, writable by nobody but its owner.
    for (auto folder : {home_.path(), file_.parent_path()}) {
        std::filesystem::permissions(
            folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
    }
    // The lambda's code tells apart three outcomes: 1 if the open succeeded, 2 if it failed with
    // another message, and 0 if it failed as expected.
    int result = ovrin::testing::RunUnprivileged([this] {
        Result<SettingsStore> store = SettingsStore::Open(file_);
        if (store.ok()) return 1;
        return store.error().find(kCouldNotCreateSection) == std::string::npos ? 2 : 0;
    });
    EXPECT_EQ(result, 0);
    // The failed open must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    // Creates the store first so both workers open an existing file.
    OpenStore();
    constexpr int kRounds = 150;
    auto worker = [this](const std::string& own_key) {
        return [this, own_key] {
            Result<SettingsStore> store = SettingsStore::Open(file_);
            if (!store) return 2;
            for (int i = 1; i <= kRounds; ++i) {
                if (!store->Save("A", "S", own_key, std::to_string(i))) return 3;
                // Each round adds one to Counter, and an absent value counts as 0; 2 workers times
                // 150 rounds reach 300 only if no increment is lost.
                auto next = store->Update("A", "S", "Counter", [](const auto& old) {
                    return std::to_string((old ? std::stoi(*old) : 0) + 1);
                });
                if (!next) return 4;
            }
            return 0;
        };
    };
    pid_t first = StartChild(worker("First"));
    pid_t second = StartChild(worker("Second"));
    ASSERT_EQ(WaitChild(first), 0);
    ASSERT_EQ(WaitChild(second), 0);
    SettingsStore store = OpenStore();
    EXPECT_EQ(store.Get("A", "S", "First").value(), std::to_string(kRounds));
    EXPECT_EQ(store.Get("A", "S", "Second").value(), std::to_string(kRounds));
    EXPECT_EQ(store.Get("A", "S", "Counter").value(), std::to_string(2 * kRounds));
}

TEST_F(SettingsStoreTest, KillDuringSavesLeavesOldOrNewValue) {
    OpenStore();
    // The fixed seed makes the kill times the same on every run.
    std::mt19937 random(12345);
    long last_seen = 0;
    for (int round = 0; round < 12; ++round) {
        int saved[2];
        // The pipe tells the parent the first save is done, so the kill never lands before the
        // saver is running.
        ASSERT_EQ(pipe(saved), 0);
        pid_t child = StartChild([this, &saved] {
            Result<SettingsStore> store = SettingsStore::Open(file_);
            if (!store) return 2;
            // The loop never ends by itself; only the SIGKILL stops it.
            for (bool first = true;; first = false) {
                auto next = store->Update("A", "S", "Number", [](const auto& old) {
                    return std::to_string((old ? std::stol(*old) : 0) + 1);
                });
                if (!next) return 3;
                // The twin key is written in its own transaction: the pair may differ by one.
                if (!store->Save("A", "S", "Twin", next.value())) return 4;
                if (first) (void)!write(saved[1], "s", 1);
            }
        });
        // Kill it at a random moment once it is saving steadily.
        close(saved[1]);
        char byte = 0;
        ASSERT_EQ(read(saved[0], &byte, 1), 1) << "the saver failed before its first save";
        close(saved[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(child, SIGKILL);
        // The test expects WaitChild to return -1 for a child ended by a signal.
        EXPECT_EQ(WaitChild(child), -1);

        SettingsStore store = OpenStore();
        auto db =
            db::sqlite::Connection::Open(file_.string(), db::sqlite::Connection::Mode::ReadOnly);
        ASSERT_TRUE(db.ok());
        // A separate read-only connection checks that the file is still whole after the kill.
        auto check = db->Prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.ok() && check->Step().ok());
        EXPECT_EQ(check->ColumnText(0), "ok");
        std::string number = store.Get("A", "S", "Number", "0").value();
        std::string twin = store.Get("A", "S", "Twin", "0").value();
        long value = std::stol(number);
        // Each round's child goes on from the stored number, so the value never falls below the
        // last round's.
        EXPECT_GE(value, last_seen);
        // For example, a kill after Update wrote 7 but before Twin was saved leaves Number 7 and
        // Twin 6.
        EXPECT_TRUE(std::stol(twin) == value || std::stol(twin) == value - 1) << number << twin;
        last_seen = value;
    }
    // Shows at least one save got through across the twelve rounds.
    EXPECT_GT(last_seen, 0);
}

}  // namespace
}  // namespace ovrin::registry
