/*
 * Checks that asking a Result for the side it does not hold stops a debug build with a message
 * naming that side. It also checks that the side the Result does hold still reads back normally.
 */
#include "platform/base/result.h"

#include <gtest/gtest.h>

namespace ovrin {
namespace {

TEST(ResultDeathTest, AskingAResultForTheSideItLacksStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "a release build throws std::bad_variant_access instead";
#else
    Result<int> failed = Error{"no such product"};
    EXPECT_DEATH((void)failed.value(), "value\\(\\) of a failed Result");
    Result<int> good = 3;
    EXPECT_DEATH((void)good.error(), "error\\(\\) of a good Result");
    EXPECT_EQ(good.value(), 3);
    EXPECT_EQ(failed.error(), "no such product");
#endif
}

}  // namespace
}  // namespace ovrin
