#include "stock_barcode.h"

#include "barcode/gtin.h"
#include "fields.h"

namespace ovrin::sdo {

Result<Value> StockBarcode::Get(FieldName field) {
    return Report<Value>(UnknownFieldError(field), kUnknownField);
}

Status StockBarcode::Set(FieldName field, const Value&) {
    return Fail(kUnknownField, UnknownFieldError(field).text);
}

Result<BarcodeOwnerOf> StockBarcode::OwnerOf(std::string_view scanned) {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    Result<std::string> barcode = barcode::StoredBarcode(scanned);
    if (!barcode) return BarcodeOwnerOf{};
    return Report(BarcodeOwner(connection_->db(), barcode.value()), kWriteFailed);
}

}  // namespace ovrin::sdo
