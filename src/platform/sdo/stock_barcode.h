#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data_object.h"
#include "product_barcodes.h"

namespace ovrin::sdo {

// The products' barcodes on an open connection, asked one at a time: there are no fields to step.
class StockBarcode : public SdoObject {
  public:
    using SdoObject::SdoObject;

    Result<Value> Get(FieldName field) override;
    Status Set(FieldName field, const Value& value) override;

    // The product a scanned barcode belongs to (a GTIN in any of its lengths, blanks around it
    // and the case of letters ignored) and the units its box holds; no code when no product has
    // it or the text is no barcode the company could hold. An error only when the company did
    // not answer.
    Result<BarcodeOwnerOf> OwnerOf(std::string_view scanned);
    // The same for each of the texts, asked all together: a server answers in one exchange.
    Result<std::vector<BarcodeOwnerOf>> OwnersOf(const std::vector<std::string>& scanned);
};

}  // namespace ovrin::sdo
