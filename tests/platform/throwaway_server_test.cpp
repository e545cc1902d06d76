#include "throwaway_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "test_support/temp_home.h"

namespace ovrin::testing {
namespace {

// Without PostgreSQL's programs the tests' server gives the reason, which the server cases then
// skip with, instead of passing silently.
TEST(ThrowawayServerTest, MissingProgramsAreGivenAsTheReason) {
    TempHome home;
    ::setenv("OVRIN_PG_BINDIR", home.path().c_str(), 1);
    auto server = ThrowawayServer::Start();
    ::unsetenv("OVRIN_PG_BINDIR");
    ASSERT_FALSE(server.ok());
    EXPECT_EQ(server.error().rfind("initdb failed", 0), 0u) << server.error();
}

}  // namespace
}  // namespace ovrin::testing
