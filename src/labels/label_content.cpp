/*
 * Builds what a shelf label shows from a product's fields and a received line's lot. LabelOf picks
 * the symbology and barcode text, and calls Gs1Elements on its partly filled label to write the
 * GS1 element string, so gtin, lot and expiry must be set before that call.
 */
#include "label_content.h"

#include "platform/sdo/gtin.h"

namespace ovrin::labels {

namespace {
// The GTIN a GS1 symbol names the product by: a unit's (indicator 0) before any other.
std::string GtinOf(const std::vector<std::string>& barcodes) {
    std::string any;
    for (const std::string& barcode : barcodes) {
        if (barcode.size() != 14 || !sdo::Gtin14(barcode)) continue;
        // A 14-digit code starting with 0 wins at once; otherwise the first other one sdo::Gtin14
        // accepts is kept, and "" when none is.
        if (barcode.front() == '0') return barcode;
        if (any.empty()) any = barcode;
    }
    return any;
}
}  // namespace

Label LabelOf(const std::string& stock_code, const std::string& description,
              const std::string& sales_price, const std::vector<std::string>& barcodes,
              const LineLot& lot) {
    Label label{stock_code, description, sales_price, Symbology::Code128, stock_code};
    label.lot = lot.lot;
    label.expiry = lot.expiry;
    // Only a line with a lot or expiry whose product has a GTIN takes the GS1 path; without a GTIN
    // it falls through to EAN-13 or Code 128.
    if (!lot.lot.empty() || !lot.expiry.empty()) {
        if (std::string gtin = GtinOf(barcodes); !gtin.empty()) {
            label.gtin = gtin;
            label.symbology =
                lot.symbol == Gs1Symbol::DataMatrix ? Symbology::Gs1DataMatrix : Symbology::Gs1_128;
            // Cleared since the label began with the stock code as its data.
            label.barcode_data.clear();
            for (const auto& [ai, data] : Gs1Elements(label))
                label.barcode_data += "(" + ai + ")" + data;
            return label;
        }
    }
    // The first barcode sdo::Gtin13Of accepts becomes the EAN-13 data; with none, Code 128 of the
    // stock code stays.
    for (const std::string& barcode : barcodes) {
        if (auto ean13 = sdo::Gtin13Of(barcode)) {
            label.symbology = Symbology::Ean13;
            label.barcode_data = *ean13;
            break;
        }
    }
    return label;
}

std::vector<std::pair<std::string, std::string>> Gs1Elements(const Label& label) {
    std::vector<std::pair<std::string, std::string>> elements;
    if (label.gtin.empty()) return elements;
    elements.emplace_back("01", label.gtin);
    // YYYY-MM-DD as the element's YYMMDD.
    if (label.expiry.size() == 10) {
        elements.emplace_back("17", label.expiry.substr(2, 2) + label.expiry.substr(5, 2) +
                                        label.expiry.substr(8, 2));
    }
    if (!label.lot.empty()) elements.emplace_back("10", label.lot);
    return elements;
}

}  // namespace ovrin::labels
