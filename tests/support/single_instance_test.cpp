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
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = ovrin::testing::StartChild([&] {
        Result<FileLock> lock = ClaimSingleInstance(home / "config");
        char byte = lock.ok() ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        pause();
        return 0;
    });
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    EXPECT_FALSE(ClaimSingleInstance(home / "config").ok());
    kill(child, SIGKILL);
    ovrin::testing::WaitChild(child);
    EXPECT_TRUE(ClaimSingleInstance(home / "config").ok());
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
}  // namespace ovrin
