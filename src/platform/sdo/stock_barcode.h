#pragma once

#include <vector>

#include "data_object.h"
#include "product_barcodes.h"

namespace ovrin::sdo {

// The products' barcodes on an open connection, read whole: there are no fields to step.
class StockBarcode : public SdoObject {
  public:
    using SdoObject::SdoObject;

    Result<Value> Get(std::string_view field) override;
    Status Set(std::string_view field, const Value& value) override;

    // Every product's barcodes, in the order of the products.
    Result<std::vector<ProductBarcode>> ReadAll();
};

}  // namespace ovrin::sdo
