#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/db/database.h"
#include "product_barcodes.h"

namespace ovrin::sdo {

// What a shelf label shows of a product, as the company holds it.
struct LabelledProduct {
    std::string stock_code;
    std::string description;
    double sales_price = 0;
    std::vector<std::string> unit_barcodes;  // the barcodes of one unit: a case's books the case
};

// The company in a folder opened for reading, to read products for their labels.
class LabelProducts {
  public:
    static Result<LabelProducts> Open(const std::filesystem::path& folder);

    // The company's unit decimal places, at which labels show prices.
    int unit_decimals() const { return unit_decimals_; }
    // The product with that code, compared as the company compares codes; nothing when no
    // product has it.
    Result<std::optional<LabelledProduct>> Find(const std::string& stock_code);

  private:
    LabelProducts() = default;

    std::unique_ptr<db::Database> db_;
    db::Statement product_;  // after db_, so it goes first
    BarcodeLayout layout_ = BarcodeLayout::None;
    int unit_decimals_ = 2;
};

}  // namespace ovrin::sdo
