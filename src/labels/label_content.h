#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ovrin::labels {

enum class Symbology { Ean13, Code128, Gs1_128, Gs1DataMatrix };

// The symbol a line with a lot or an expiry date gets when its product has a GTIN.
enum class Gs1Symbol { Gs1_128, DataMatrix };

// What one shelf label shows.
struct Label {
    std::string stock_code;
    std::string description;
    std::string sales_price;  // as shown, at the company's unit decimals
    Symbology symbology = Symbology::Code128;
    // What the barcode holds: 13 digits, the stock code, or a GS1 element string as printed
    // under it, its identifiers in parentheses: "(01)09501234567890(17)261231(10)L42".
    std::string barcode_data;
    std::string gtin = {};    // the GTIN-14 a GS1 symbol carries; "" otherwise
    std::string lot = {};     // the line's lot; "" for none
    std::string expiry = {};  // its expiry date, YYYY-MM-DD; "" for none

    bool operator==(const Label&) const = default;
};

// The lot and expiry date of a received line, and the symbol that carries them.
struct LineLot {
    std::string lot = {};
    std::string expiry = {};  // YYYY-MM-DD
    Gs1Symbol symbol = Gs1Symbol::Gs1_128;
};

// The label of a product: a line with a lot or an expiry gets a GS1 symbol holding (01) the
// product's GTIN, (17) the expiry and (10) the lot, the lot last since its length varies; any
// other line the GTIN as EAN-13 when the product has one a retail scanner reads (a GTIN-14
// starting with 0), otherwise Code 128 of its stock code, as does a product without a GTIN.
// barcodes as the company keeps them.
Label LabelOf(const std::string& stock_code, const std::string& description,
              const std::string& sales_price, const std::vector<std::string>& barcodes,
              const LineLot& lot = {});

// The elements of a GS1 label in the order its symbol holds them: identifier and data.
std::vector<std::pair<std::string, std::string>> Gs1Elements(const Label& label);

}  // namespace ovrin::labels
