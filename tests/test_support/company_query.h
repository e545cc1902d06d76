#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/db/sqlite_connection.h"
#include "platform/sdo/company_file.h"

namespace ovrin::testing {

// The first column of the first row a query gives on a company's file, looked at read-only as
// any SQLite client would; the test fails when the query gives no row.
inline double QueryNumber(const std::filesystem::path& company, const std::string& query) {
    auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(company).string(),
                                           db::sqlite::Connection::Mode::ReadOnly);
    auto statement = db->Prepare(query);
    EXPECT_TRUE(statement.ok() && statement->Step().value()) << query;
    return statement ? statement->ColumnDouble(0) : 0;
}

inline std::string QueryText(const std::filesystem::path& company, const std::string& query) {
    auto db = db::sqlite::Connection::Open(sdo::SetupFileOf(company).string(),
                                           db::sqlite::Connection::Mode::ReadOnly);
    auto statement = db->Prepare(query);
    EXPECT_TRUE(statement.ok() && statement->Step().value()) << query;
    return statement ? std::string(statement->ColumnText(0)) : std::string();
}

}  // namespace ovrin::testing
