#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/base/result.h"
#include "platform/sdo/company_products.h"

// Believable products for the demo companies and the benchmarks.
namespace ovrin::demo {

// Makes count believable products (codes, descriptions, prices, selection fields, one GTIN-13
// each, numbered as the code), the same for the same seed. Codes are unique within one call for a
// given first_number.
std::vector<sdo::ProductRow> MakeProducts(std::size_t count, std::uint64_t seed,
                                          std::size_t first_number = 1);

// Adds count generated products, in batches, in one transaction. Their texts are made here and
// pass CheckProductText. progress, when given, is told the number added after each batch.
Status GenerateProducts(const std::filesystem::path& folder, std::size_t count, std::uint64_t seed,
                        const sdo::ImportProgress& progress = nullptr);

}  // namespace ovrin::demo
