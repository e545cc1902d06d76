#include "stock_barcode.h"

#include "barcode/gtin.h"
#include "fields.h"
#include "product_barcodes.h"

namespace ovrin::sdo {

Result<Value> StockBarcode::Get(FieldName field) {
    return Report<Value>(UnknownFieldError(field), kUnknownField);
}

Status StockBarcode::Set(FieldName field, const Value&) {
    return Fail(kUnknownField, UnknownFieldError(field).text);
}

Result<std::string> StockBarcode::OwnerOf(std::string_view scanned) {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    Result<std::string> barcode = barcode::StoredBarcode(scanned);
    if (!barcode) return std::string();
    return Report(BarcodeOwner(connection_->db(), barcode.value()), kWriteFailed);
}

}  // namespace ovrin::sdo
