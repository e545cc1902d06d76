/*
 * Opens a company for reading to print labels. Open reads the unit decimal places and the barcode
 * layout once and prepares a single product query. Find binds, steps and resets that query for
 * each code, then reads the product's barcodes and keeps those of pack 1. Only Open builds the
 * object, so every LabelProducts has an open database and a prepared statement.
 */
#include "label_products.h"

#include "company_store.h"

namespace ovrin::sdo {

Result<LabelProducts> LabelProducts::Open(const std::filesystem::path& folder) {
    Result<std::unique_ptr<db::Database>> opened = OpenCompany(folder, Access::Read);
    if (!opened) return Error{opened.error()};
    LabelProducts products;
    products.db_ = std::move(opened.value());
    Result<std::int64_t> decimals =
        db::QueryInt(*products.db_, "SELECT stock_unitdp FROM setup WHERE id = 1");
    if (!decimals) return Error{decimals.error()};
    products.unit_decimals_ = static_cast<int>(decimals.value());
    Result<BarcodeLayout> layout = BarcodesHeld(*products.db_);
    if (!layout) return Error{layout.error()};
    products.layout_ = layout.value();
    db::Database& db = *products.db_;
    Result<db::Statement> product =
        db.Prepare("SELECT id, stock_code, description, sales_price FROM stock WHERE " +
                   db.dialect().SameName("stock_code", 1));
    if (!product) return Error{product.error()};
    products.product_ = std::move(product.value());
    return products;
}

Result<std::optional<LabelledProduct>> LabelProducts::Find(const std::string& stock_code) {
    product_.Bind(1, stock_code);
    // Only the first row is read; the statement is reset right after.
    Result<bool> found = product_.Step();
    if (!found) return Error{found.error()};
    if (!found.value()) {
        // The reset comes before the return, so the next Find can bind again.
        product_.Reset();
        return std::optional<LabelledProduct>{};
    }
    const std::int64_t id = product_.ColumnInt(0);
    LabelledProduct labelled{std::string(product_.ColumnText(1)),
                             std::string(product_.ColumnText(2)),
                             product_.ColumnDouble(3),
                             {}};
    // The reset comes after every column has been copied into labelled and before the barcode
    // read, so an error there does not leave the query half-stepped.
    product_.Reset();
    Result<std::vector<ProductBarcode>> barcodes = ReadBarcodes(*db_, layout_, id);
    if (!barcodes) return Error{barcodes.error()};
    for (const ProductBarcode& one : barcodes.value())
        if (one.pack == 1) labelled.unit_barcodes.push_back(one.barcode);
    return std::optional<LabelledProduct>{std::move(labelled)};
}

}  // namespace ovrin::sdo
