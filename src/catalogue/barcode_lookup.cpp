#include "barcode_lookup.h"

#include "platform/sdo/stock_barcode.h"

namespace ovrin {

Result<int> ProductOfBarcode(CompanyAccess company, const ProductCatalogue& products,
                             std::string_view scanned) {
    CompanyConnection connection(company);
    if (!connection) {
        std::string why = connection.WhyNotOpen();
        if (why == kSignInFirstText) return Error{why};
        return Error{"the company could not be asked who has the barcode: " + why};
    }
    auto barcodes = connection.workspace().CreateObjectAs<sdo::StockBarcode>("StockBarcode");
    if (!barcodes) return Error{"the company could not be asked who has the barcode"};
    Result<std::string> owner = barcodes->OwnerOf(scanned);
    if (!owner)
        return Error{"the company could not be asked who has the barcode: " + owner.error()};
    return owner->empty() ? 0 : products.FindCode(owner.value());
}

}  // namespace ovrin
