#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/sqlite_db.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/workspace.h"
#include "test_support/company_query.h"
#include "test_support/temp_home.h"

namespace ovrin::testing {

// A temporary home with one company in it, made the way the company tool makes one.
class CompanyTest : public ::testing::Test {
  protected:
    void MakeCompany(const sdo::CompanyDefinition& definition,
                     const std::vector<sdo::ProductRow>& products) {
        ASSERT_TRUE(std::filesystem::create_directories(folder_));
        Status created = sdo::CreateCompany(folder_, definition);
        ASSERT_TRUE(created.ok()) << created.error();
        if (!products.empty()) {
            Status added = sdo::AddProducts(folder_, products);
            ASSERT_TRUE(added.ok()) << added.error();
        }
    }

    // A plain SQLite look at the company file, as any SQLite client would have.
    sql::Database Inspect() {
        auto db =
            sql::Database::Open(sdo::SetupFileOf(folder_).string(), sql::Database::Mode::ReadOnly);
        EXPECT_TRUE(db.ok());
        return std::move(db).value();
    }

    double QueryNumber(const std::string& query) {
        return ovrin::testing::QueryNumber(folder_, query);
    }

    TempHome home_;
    std::filesystem::path folder_ = home_ / "Company/Accdata";
    sdo::SdoEngine engine_;
};

}  // namespace ovrin::testing
