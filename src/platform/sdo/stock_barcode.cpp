/*
 * StockBarcode has no fields, so Get and Set always report an unknown field. OwnerOf turns a
 * scanned text into its stored form and asks for one owner. OwnersOf does the same for each text,
 * asks all usable ones in one BarcodeOwners call, and puts each answer back at its text's
 * position.
 */
#include "stock_barcode.h"

#include "fields.h"
#include "platform/sdo/gtin.h"

namespace ovrin::sdo {

Result<Value> StockBarcode::Get(FieldName field) {
    return Report<Value>(UnknownFieldError(field), kUnknownField);
}

Status StockBarcode::Set(FieldName field, const Value&) {
    return Fail(kUnknownField, UnknownFieldError(field).text);
}

Result<BarcodeOwnerOf> StockBarcode::OwnerOf(std::string_view scanned) {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    Result<std::string> barcode = sdo::StoredBarcode(scanned);
    // A text that cannot be a barcode gives an empty owner, not an error.
    if (!barcode) return BarcodeOwnerOf{};
    return Report(BarcodeOwner(connection_->db(), barcode.value()), kWriteFailed);
}

Result<std::vector<BarcodeOwnerOf>> StockBarcode::OwnersOf(
    const std::vector<std::string>& scanned) {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    // Only texts that could be a barcode are asked; the others have no owner.
    std::vector<std::string> asked;
    std::vector<std::size_t> asked_for;
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        if (Result<std::string> barcode = sdo::StoredBarcode(scanned[i])) {
            asked.push_back(std::move(barcode.value()));
            asked_for.push_back(i);
        }
    }
    Result<std::vector<BarcodeOwnerOf>> owners = BarcodeOwners(connection_->db(), asked);
    if (!owners) return Fail(kWriteFailed, owners.error());
    // Texts that were not asked keep an empty owner. asked_for maps answer i back to its input:
    // for inputs "x" and a valid code, owners[0] goes to all[1].
    std::vector<BarcodeOwnerOf> all(scanned.size());
    for (std::size_t i = 0; i < asked_for.size(); ++i)
        all[asked_for[i]] = std::move(owners.value()[i]);
    return all;
}

}  // namespace ovrin::sdo
