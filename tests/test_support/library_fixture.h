#pragma once

#include <gtest/gtest.h>

#include "support/library.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"

namespace ovrin::testing {

// The support library over a fresh temporary home: its own settings store, an accounts
// installation folder inside the home, and prompts that record what they are asked.
class LibraryTest : public ::testing::Test {
  protected:
    explicit LibraryTest(const char* installation = "install")
        : library_(registry::SettingsStore::Open(home_ / "config/settings.db").value(),
                   sdo::Installation(home_ / installation), prompts_) {
        library_.values.Startup.ProductKey = "Ovrin AI";
    }

    TempHome home_;
    RecordingPrompts prompts_;
    Library library_;
};

}  // namespace ovrin::testing
