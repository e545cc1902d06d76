#include "support/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "test_support/child_process.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

TEST(SingleInstanceTest, SecondCopyIsToldTheFirstIsRunning) {
    ovrin::testing::TempHome home;
    Result<FileLock> first = ClaimSingleInstance(home / "config");
    ASSERT_TRUE(first.ok());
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
    EXPECT_TRUE(ClaimSingleInstance(home / "config").ok());
}

}  // namespace
}  // namespace ovrin
