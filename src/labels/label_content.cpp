#include "label_content.h"

#include "barcode/gtin.h"

namespace ovrin::labels {

Label LabelOf(const std::string& stock_code, const std::string& description,
              const std::string& sales_price, const std::vector<std::string>& barcodes) {
    Label label{stock_code, description, sales_price, Symbology::Code128, stock_code};
    for (const std::string& barcode : barcodes) {
        if (auto ean13 = barcode::Gtin13Of(barcode)) {
            label.symbology = Symbology::Ean13;
            label.barcode_data = *ean13;
            break;
        }
    }
    return label;
}

}  // namespace ovrin::labels
