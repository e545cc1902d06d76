#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/database.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"
#include "platform/sdo/company_store.h"
#include "platform/sdo/workspace.h"
#include "test_support/pg_test_server.h"
#include "test_support/temp_home.h"
#include "test_support/test_company.h"

namespace ovrin::testing {

// Where a test's company keeps its data.
enum class Backend { Sqlite, Postgres };

inline void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::Sqlite ? "Sqlite" : "Postgres");
}

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A temporary home with one company in it, made the way the company tool makes one: an SQLite
// file, or a company on a fresh database of the test server. Without a server the Postgres
// cases skip with the reason. A subclass's SetUp calls CompanyTest::SetUp first and returns when
// the case was skipped.
class CompanyTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() != Backend::Postgres) return;
        Result<std::string> database = FreshTestDatabase();
        OVRIN_SKIP_WITHOUT_SERVER(database);
        server_ = database.value();
    }

    void MakeCompany(sdo::CompanyDefinition definition,
                     const std::vector<sdo::ProductRow>& products) {
        ASSERT_TRUE(std::filesystem::create_directories(folder_));
        definition.server = server_;
        MakeTestCompany(folder_, definition, products);
    }

    // A look at the company's data, through a connection of its own.
    std::unique_ptr<db::Database> Inspect() {
        auto db = sdo::OpenCompany(folder_, sdo::Access::Read);
        EXPECT_TRUE(db.ok()) << db.error();
        return db ? std::move(db).value() : nullptr;
    }

    // The first column of the first row the query gives; the test fails when it gives none.
    double QueryNumber(const std::string& query) {
        auto db = Inspect();
        if (!db) return 0;
        auto statement = db->Prepare(query);
        Result<bool> row = statement ? statement->Step() : Result<bool>(Error{statement.error()});
        EXPECT_TRUE(row.ok() && row.value()) << query << (row ? "" : ": " + row.error());
        return row && row.value() ? statement->ColumnDouble(0) : 0;
    }

    bool OnServer() const { return GetParam() == Backend::Postgres; }

    // Connects as user. A server notices a killed client's end a moment after it: there, a name
    // still held is waited for (up to 10 s); a company file frees it at once, so no wait.
    bool ConnectOnceFree(sdo::Workspace& workspace, const std::string& user) {
        for (int attempt = 0;; ++attempt) {
            Status connected = workspace.Connect(folder_.string(), user, "");
            if (connected) return true;
            if (!OnServer() || connected.error_code() != sdo::kUserInUse || attempt == 200) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    TempHome home_;
    std::filesystem::path folder_ = home_ / "Company/Accdata";
    std::string server_;  // the server database's connection text; empty for an SQLite company
    sdo::SdoEngine engine_;
};

}  // namespace ovrin::testing

// Runs the parameterised suite once over an SQLite company and once over a server company.
#define OVRIN_ON_BOTH_BACKENDS(suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Backends, suite,                                                                           \
        ::testing::Values(::ovrin::testing::Backend::Sqlite, ::ovrin::testing::Backend::Postgres), \
        ::ovrin::testing::BackendName)
