/*
 * Asks the open company, at the moment of a scan, which stock code owns a barcode, then looks that
 * code up in the loaded product list to return the product index and the barcode's pack size.
 */
#include "barcode_lookup.h"

#include "platform/sdo/stock_barcode.h"

namespace ovrin {

Result<BarcodeMatch> ProductOfBarcode(CompanyAccess company, const ProductCatalogue& products,
                                      std::string_view scanned) {
    CompanyConnection connection(company);
    if (!connection) {
        std::string why = connection.WhyNotOpen();
        // The sign-in text is passed on exactly as it is. Every other reason gets the prefix.
        if (why == kSignInFirstText) return Error{why};
        return Error{"the company could not be asked who has the barcode: " + why};
    }
    Result<std::unique_ptr<sdo::StockBarcode>> barcodes =
        connection.workspace().CreateObjectAs<sdo::StockBarcode>("StockBarcode");
    if (!barcodes) return barcodes.failure();
    Result<sdo::BarcodeOwnerOf> owner = (*barcodes)->OwnerOf(scanned);
    if (!owner)
        return Error{"the company could not be asked who has the barcode: " + owner.error()};
    // An empty stock code means no product owns the barcode, so the result is the default match:
    // product 0, pack 1.
    if (owner->stock_code.empty()) return BarcodeMatch{};
    // FindCode gives 0 when the list lacks the code, so the pack is still returned with product 0.
    return BarcodeMatch{products.FindCode(owner->stock_code), owner->pack};
}

}  // namespace ovrin
