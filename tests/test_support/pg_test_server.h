#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/base/result.h"
#include "throwaway_server.h"

namespace ovrin::testing {

// The PostgreSQL server of this test run: the one CTest's fixture started (its state file is
// given at build time), or, for a test program run by hand, one started for this process and
// stopped at its end. The reason there is none when it could not be started.
const Result<std::string>& TestServerAddress();

// A new empty database on the test server: its connection text, or why there is none.
Result<std::string> FreshTestDatabase();

}  // namespace ovrin::testing

// Ends a server case that has no server: skipped, with the reason, on a machine without
// PostgreSQL; failed where PostgreSQL is installed, so no server case passes unrun where it
// could run.
#define OVRIN_SKIP_WITHOUT_SERVER(database)                                                \
    do {                                                                                   \
        if (!(database)) {                                                                 \
            if (::ovrin::testing::PostgresInstalled()) GTEST_FAIL() << (database).error(); \
            GTEST_SKIP() << (database).error();                                            \
        }                                                                                  \
    } while (false)
