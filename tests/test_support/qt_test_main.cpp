#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include "temp_home.h"

// Window tests: real widgets on Qt's offscreen platform, and a fresh OVRIN_HOME per process.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    ovrin::testing::TempHome home;
    return RUN_ALL_TESTS();
}
