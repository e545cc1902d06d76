#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace ovrin::sdo {

// A product record as the company tool writes and lists it.
struct ProductRow {
    std::string stock_code;
    std::string description;
    double sales_price = 0;
    double last_purchase_price = 0;
    std::string custom_1;
    std::string custom_2;
    std::string custom_3;
    std::int64_t web_publish = 0;
    double qty_in_stock = 0;
};

// Adds the products to the company in one transaction: all of them, or none when any fails.
Status AddProducts(const std::filesystem::path& folder, const std::vector<ProductRow>& rows);

// Imports products from CSV text whose header row names the fields (STOCK_CODE is required;
// DESCRIPTION, SALES_PRICE, LAST_PURCHASE_PRICE, CUSTOM_1..3, WEB_PUBLISH, QTY_IN_STOCK may
// follow in any order). A bad row is reported by its line number and nothing is imported.
// Returns the number of products added.
Result<std::size_t> ImportProductsCsv(const std::filesystem::path& folder, std::string_view csv);

// Makes count believable products (codes, descriptions, prices, selection fields), the same for
// the same seed. Codes are unique within one call for a given first_number.
std::vector<ProductRow> MakeProducts(std::size_t count, std::uint64_t seed,
                                     std::size_t first_number = 1);

// Adds count generated products, in batches, in one transaction.
Status GenerateProducts(const std::filesystem::path& folder, std::size_t count, std::uint64_t seed);

// The company's products or stock transactions as CSV with a header row, in insertion order.
Status WriteProductsCsv(const std::filesystem::path& folder, std::ostream& out);
Status WriteTransactionsCsv(const std::filesystem::path& folder, std::ostream& out);

}  // namespace ovrin::sdo
