#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/result.h"
#include "product_catalogue.h"
#include "support/company_connection.h"

namespace ovrin {

// The product of the list a scanned barcode names, and the units the barcode's box holds.
struct BarcodeMatch {
    int product = 0;  // 0 when no product has it or the list does not hold its product
    std::int64_t pack = 1;
};

// The product of the list whose barcode was scanned, asked of the company at the scan, so a
// barcode added since the list was read is found, and the list holds none. An error when the
// company could not be asked.
Result<BarcodeMatch> ProductOfBarcode(CompanyAccess company, const ProductCatalogue& products,
                                      std::string_view scanned);

}  // namespace ovrin
