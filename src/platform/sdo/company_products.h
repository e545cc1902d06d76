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
    // Its barcodes as the company keeps them (see sdo::StoredBarcode), and the units the box
    // of each holds, in the same order; a barcode without a figure here holds one.
    std::vector<std::string> barcodes;
    std::vector<std::int64_t> packs;
};

// Adds the products to the company in one transaction: all of them, or none when any fails.
// The rows are stored exactly as given, the way a company's data may already hold them (blanks
// around a code, odd characters): text from outside comes in through ImportProductsCsv.
Status AddProducts(const std::filesystem::path& folder, const std::vector<ProductRow>& rows);

// Why a code or description may not be stored: it is not well-formed UTF-8, or it holds a
// control character (below 0x20, or 0x7F), which would break the one-line display text.
Status CheckProductText(std::string_view field, std::string_view text);

// Where an import's CSV text comes from, piece by piece: up to size bytes into buffer, 0 at its
// end.
using TextSource = std::function<Result<std::size_t>(char* buffer, std::size_t size)>;
// Told the number of products read so far, after each one, while an import runs.
using ImportProgress = std::function<void(std::size_t products)>;

// Imports products from CSV text whose header row names the fields (STOCK_CODE is required;
// DESCRIPTION, SALES_PRICE, LAST_PURCHASE_PRICE, CUSTOM_1..3, WEB_PUBLISH, QTY_IN_STOCK and
// BARCODE, several barcodes separated by "|", may follow in any order, each once; a GTIN's check
// digit is checked; BARCODE_QTY gives the units of each barcode's box in the same places, 1 when
// blank or absent). Stock codes lose the blanks around them; codes and descriptions must pass
// CheckProductText. A bad row is reported by its line number and nothing is imported. The text
// is read as it is added, so a file of any length takes little more memory than its codes.
// source_name, when given, names the file in the messages about its text. Returns the number of
// products added.
Result<std::size_t> ImportProductsCsv(const std::filesystem::path& folder, const TextSource& source,
                                      std::string_view source_name = {},
                                      const ImportProgress& progress = nullptr);
Result<std::size_t> ImportProductsCsv(const std::filesystem::path& folder, std::string_view csv,
                                      std::string_view source_name = {});

// The largest product file read: a million products with long descriptions and barcodes.
inline constexpr std::size_t kProductFileLimit = 512u * 1024 * 1024;

// Adds, in one transaction and in bulk, the rows make hands to add, numbered on from the
// company's products: make is told the number after the highest product id there.
using ProductSink = std::function<Status(const ProductRow&)>;
Status AddProductsNumberedOn(
    const std::filesystem::path& folder,
    const std::function<Status(std::size_t next_number, const ProductSink& add)>& make);

// The company's products or stock transactions as CSV with a header row, in insertion order.
Status WriteProductsCsv(const std::filesystem::path& folder, std::ostream& out);
Status WriteTransactionsCsv(const std::filesystem::path& folder, std::ostream& out);

}  // namespace ovrin::sdo
