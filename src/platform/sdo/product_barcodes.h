#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/db/database.h"

namespace ovrin::sdo {

// One barcode of a product, as the company keeps it (a GTIN as its GTIN-14).
struct ProductBarcode {
    std::string stock_code;
    std::string barcode;
    std::int64_t pack = 1;  // the units its box holds: 1 for the unit itself, 12 for a case
};

// The most units one barcode's box may hold, as many as a quantity may be.
inline constexpr std::int64_t kHighestPackQuantity = 99999999;
// A pack quantity as written (digits, blanks around them): 1 to kHighestPackQuantity.
std::optional<std::int64_t> PackQuantity(std::string_view text);

// Gives the product with that code (ASCII case ignored) one more barcode, whose box holds pack
// units. A GTIN's check digit is checked; a barcode that some product already has is refused,
// naming that product.
Status AddBarcode(const std::filesystem::path& folder, const std::string& stock_code,
                  const std::string& barcode, std::int64_t pack = 1);
// Takes the barcode off the product; refused when the product does not have it.
Status RemoveBarcode(const std::filesystem::path& folder, const std::string& stock_code,
                     const std::string& barcode);
// The barcodes of the product with that code, or of every product when stock_code is empty, in
// the order the products were added and then the barcodes.
Result<std::vector<ProductBarcode>> ListBarcodes(const std::filesystem::path& folder,
                                                 const std::string& stock_code = {});
// What the open company's layout holds of barcodes: one opened only to read is not upgraded.
enum class BarcodeLayout { None, Units, Packs };
Result<BarcodeLayout> BarcodesHeld(db::Database& db);
// The same on an open company, for the product with that row id or every product (0).
Result<std::vector<ProductBarcode>> ReadBarcodes(db::Database& db, BarcodeLayout layout,
                                                 std::int64_t stock_id = 0);

// The product that has a barcode and the units the barcode's box holds.
struct BarcodeOwnerOf {
    std::string stock_code;  // "" when no product has it
    std::int64_t pack = 1;
};
// Who has the barcode, already in the company's form.
Result<BarcodeOwnerOf> BarcodeOwner(db::Database& db, const std::string& barcode);
// Who has each of the barcodes, in their order: on a server in one exchange.
Result<std::vector<BarcodeOwnerOf>> BarcodeOwners(db::Database& db,
                                                  const std::vector<std::string>& barcodes);

// Inside the caller's transaction: gives the product with that row id the barcode, already in
// the company's form, whose box holds pack units. A barcode in use is refused, naming the
// product that has it.
Status InsertBarcode(db::Database& db, std::int64_t stock_id, const std::string& barcode,
                     std::int64_t pack = 1);

}  // namespace ovrin::sdo
