/*
 * Checks that ClaimSingleInstance lets one holder own the lock file in a config folder, refuses
 * every other claim while it is held, and frees the lock on Release or when the holding process
 * dies. The first case claims under a umask of 022, so the 0600 file and 0700 folder it then finds
 * show that the claim sets these modes itself.
 */
#include "support/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support/child_process.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

TEST(SingleInstanceTest, SecondCopyIsToldTheFirstIsRunning) {
    ovrin::testing::TempHome home;
    // Under 022 new files would be 0644 and folders 0755; the umask is restored right after the
    // claim so later code is unaffected.
    const mode_t umask_before = ::umask(022);
    Result<FileLock> first = ClaimSingleInstance(home / "config");
    ::umask(umask_before);
    ASSERT_TRUE(first.ok());
    // The lock and its folder are the user's alone, whatever the umask would allow.
    struct stat info {};
    ASSERT_EQ(::stat((home / "config/torvadin.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat((home / "config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // This claim comes from the same process as the first, so the refusal must hold within one
    // process too.
    Result<FileLock> second = ClaimSingleInstance(home / "config");
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "The Ovrin Torvadin Adjustments In program is already running.");
    first->Release();
    EXPECT_TRUE(ClaimSingleInstance(home / "config").ok());
}

TEST(SingleInstanceTest, CrashedCopyLeavesNoLockBehind) {
    ovrin::testing::TempHome home;
    bool held = false;
    pid_t child = ovrin::testing::StartHoldingChild(
        [&] {
            // Lives until the child is killed, holding the lock.
            auto* lock = new Result<FileLock>(ClaimSingleInstance(home / "config"));
            return lock->ok();
        },
        held);
    ASSERT_TRUE(held);
    EXPECT_FALSE(ClaimSingleInstance(home / "config").ok());
    ovrin::testing::KillChild(child);
    // SIGKILL runs no destructors, so this claim succeeds only if the lock goes away with the dead
    // process.
    EXPECT_TRUE(ClaimSingleInstance(home / "config").ok());
}

}  // namespace
}  // namespace ovrin
