#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "company_products.h"
#include "platform/db/database.h"

// Within the products' files only: how rows are added in bulk.
namespace ovrin::sdo {

// A product's rows are added in bulk; its barcodes wait until then, since they name it by id.
struct PendingBarcode {
    std::size_t row;  // the product's, from 0
    std::string stock_code;
    std::string barcode;
    std::int64_t pack = 1;
};

struct ProductInsert {
    db::BulkInsert& rows;
    std::vector<PendingBarcode> barcodes;
    std::size_t added = 0;
};

// Adds the row and keeps its barcodes for after the rows.
Status AddRow(ProductInsert& insert, const ProductRow& row);

// Runs fill inside one write transaction on the company's database, adding its rows in bulk
// (COPY on a server), then their barcodes. The file is checked whole first, so nothing is ever
// added to a damaged company. A row the database refused is named in failed_row when it can
// tell which.
Status WithProductInsert(const std::filesystem::path& folder,
                         const std::function<Status(db::Database&, ProductInsert&)>& fill,
                         std::optional<std::size_t>* failed_row = nullptr,
                         const std::function<Status(db::Database&)>& before = nullptr);

}  // namespace ovrin::sdo
