#include "stock_barcode.h"

namespace ovrin::sdo {

Result<Value> StockBarcode::Get(std::string_view field) {
    return Report<Value>(Error{"There is no field called " + std::string(field)}, kUnknownField);
}

Status StockBarcode::Set(std::string_view field, const Value&) {
    connection_->Fail(kUnknownField, "There is no field called " + std::string(field));
    return Error{"There is no field called " + std::string(field)};
}

Result<std::vector<ProductBarcode>> StockBarcode::ReadAll() {
    if (!Usable()) return Error{"The workspace is not connected"};
    Result<std::vector<ProductBarcode>> all = ReadBarcodes(connection_->db());
    if (!all) connection_->Fail(kWriteFailed, all.error());
    return all;
}

}  // namespace ovrin::sdo
