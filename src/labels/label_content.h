#pragma once

#include <string>
#include <vector>

namespace ovrin::labels {

enum class Symbology { Ean13, Code128 };

// What one shelf label shows.
struct Label {
    std::string stock_code;
    std::string description;
    std::string sales_price;  // as shown, at the company's unit decimals
    Symbology symbology = Symbology::Code128;
    std::string barcode_data;  // what the barcode holds: 13 digits, or the stock code
};

// The label of a product: its GTIN as EAN-13 when it has one a retail scanner reads (a GTIN-14
// starting with 0), otherwise Code 128 of its stock code. barcodes as the company keeps them.
Label LabelOf(const std::string& stock_code, const std::string& description,
              const std::string& sales_price, const std::vector<std::string>& barcodes);

}  // namespace ovrin::labels
