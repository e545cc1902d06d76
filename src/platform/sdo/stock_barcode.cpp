#include "stock_barcode.h"

#include "barcode/gtin.h"
#include "product_barcodes.h"

namespace ovrin::sdo {

Result<Value> StockBarcode::Get(std::string_view field) {
    return Report<Value>(Error{"There is no field called " + std::string(field)}, kUnknownField);
}

Status StockBarcode::Set(std::string_view field, const Value&) {
    connection_->Fail(kUnknownField, "There is no field called " + std::string(field));
    return Error{"There is no field called " + std::string(field)};
}

Result<std::string> StockBarcode::OwnerOf(std::string_view scanned) {
    if (!Usable()) return Error{"The workspace is not connected"};
    Result<std::string> barcode = barcode::StoredBarcode(scanned);
    if (!barcode) return std::string();
    Result<std::string> owner = BarcodeOwner(connection_->db(), barcode.value());
    if (!owner) connection_->Fail(kWriteFailed, owner.error());
    return owner;
}

}  // namespace ovrin::sdo
