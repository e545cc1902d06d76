#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/sdo/company_file.h"
#include "platform/sdo/company_products.h"

namespace ovrin::testing {

// Makes the company in folder the way the company tool makes one, with these products: on the
// test server when the definition names one, else a company file. Every fixture that needs a
// company makes it here.
inline void MakeTestCompany(const std::filesystem::path& folder,
                            const sdo::CompanyDefinition& definition,
                            const std::vector<sdo::ProductRow>& products = {}) {
    Status created = sdo::CreateCompany(folder, definition);
    ASSERT_TRUE(created.ok()) << created.error();
    if (products.empty()) return;
    Status added = sdo::AddProducts(folder, products);
    ASSERT_TRUE(added.ok()) << added.error();
}

}  // namespace ovrin::testing
