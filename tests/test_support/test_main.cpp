#include <gtest/gtest.h>

#include "temp_home.h"

// Every test process gets its own OVRIN_HOME, so no test ever reads or writes the user's files.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ovrin::testing::TempHome home;
    return RUN_ALL_TESTS();
}
