#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/library.h"
#include "test_support/recording_prompts.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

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

// The same library signed in, as the window would be, to a company of its own in folder_, made
// by the company tool's rules with these products: on the test server when the definition names
// one, else a company file. Its first user is the session's.
class LibraryCompanyTest : public LibraryTest {
  protected:
    void MakeCompany(const sdo::CompanyDefinition& definition,
                     const std::vector<sdo::ProductRow>& products) {
        MakeTestCompany(folder_, definition, products);
        if (::testing::Test::HasFatalFailure()) return;
        ProgramValues& values = library_.values;
        values.Session.SageDataPath = folder_.string();
        values.Session.SageUserName = definition.users.front().name;
        values.Company.QtyDecimals = static_cast<std::int16_t>(definition.qty_decimals);
        values.Company.UnitDecimals = static_cast<std::int16_t>(definition.unit_decimals);
    }

    std::filesystem::path folder_ = home_ / "Accdata";
};

}  // namespace ovrin::testing
