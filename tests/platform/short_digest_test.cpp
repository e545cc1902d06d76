// The short digest names a long text the same way on every computer: BLAKE2b of 128 bits, as any
// other implementation of it gives.

#include "platform/sdo/short_digest.h"

#include <gtest/gtest.h>

namespace ovrin::sdo {
namespace {

TEST(ShortDigestTest, IsBlake2bOf128Bits) {
    EXPECT_EQ(ShortDigest(""), "cae66941d9efbd404e4d88758ea67670");
    EXPECT_EQ(ShortDigest("abc"), "cf4ab791c62b8d2b2109c90275287816");
}

}  // namespace
}  // namespace ovrin::sdo
