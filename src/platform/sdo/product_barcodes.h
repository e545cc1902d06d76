#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/db/database.h"

namespace ovrin::sdo {

// One barcode of a product, as the company keeps it (a GTIN as its GTIN-14).
struct ProductBarcode {
    std::string stock_code;
    std::string barcode;
};

// Gives the product with that code (ASCII case ignored) one more barcode. A GTIN's check digit is
// checked; a barcode that some product already has is refused, naming that product.
Status AddBarcode(const std::filesystem::path& folder, const std::string& stock_code,
                  const std::string& barcode);
// Takes the barcode off the product; refused when the product does not have it.
Status RemoveBarcode(const std::filesystem::path& folder, const std::string& stock_code,
                     const std::string& barcode);
// The barcodes of the product with that code, or of every product when stock_code is empty, in
// the order the products were added and then the barcodes.
Result<std::vector<ProductBarcode>> ListBarcodes(const std::filesystem::path& folder,
                                                 const std::string& stock_code = {});
// Whether the open company's layout has barcodes: one opened only to read is not upgraded.
inline constexpr int kFirstLayoutWithBarcodes = 5;
Result<bool> HoldsBarcodes(db::Database& db);
// The same on an open company, for the product with that row id or every product (0).
Result<std::vector<ProductBarcode>> ReadBarcodes(db::Database& db, std::int64_t stock_id = 0);

// The code of the product that has the barcode, already in the company's form; "" when none has.
Result<std::string> BarcodeOwner(db::Database& db, const std::string& barcode);

// Inside the caller's transaction: gives the product with that row id the barcode, already in
// the company's form. A barcode in use is refused, naming the product that has it.
Status InsertBarcode(db::Database& db, std::int64_t stock_id, const std::string& barcode);

}  // namespace ovrin::sdo
