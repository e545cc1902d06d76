#include "label_zpl.h"

#include <algorithm>
#include <cstdio>

namespace ovrin::labels {

namespace {
constexpr int kPadding = 2 * kZplDotsPerMm;

// A field's text behind ^FH: the characters ZPL reads as commands, the escape itself and control
// characters as _ and two hex digits.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '^' || c == '~' || c == '_' || byte < 0x20 || byte == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// A text field of up to lines lines, each of the given height in dots; "\&" in text breaks a
// line.
std::string Text(int x, int y, int width, int height, char justify, std::string_view text,
                 int lines = 1) {
    return "^FO" + std::to_string(x) + "," + std::to_string(y) + "^A0N," + std::to_string(height) +
           "," + std::to_string(height * 7 / 8) + "^FB" + std::to_string(width) + "," +
           std::to_string(lines) + ",0," + justify + "^FH^FD" + Escaped(text) + "^FS\n";
}

Result<std::string> Symbol(const Label& label, int x, int y, int height) {
    const std::string at = "^FO" + std::to_string(x) + "," + std::to_string(y);
    const std::string bars = std::to_string(std::max(height, kZplDotsPerMm * 5));
    switch (label.symbology) {
        case Symbology::Ean13:
            // The printer adds the check digit to the twelve.
            return at + "^BY2^BEN," + bars + ",Y,N^FD" + label.barcode_data.substr(0, 12) + "^FS\n";
        case Symbology::Code128:
            return at + "^BY2^BCN," + bars + ",Y,N,N,A^FH^FD" + Escaped(label.barcode_data) +
                   "^FS\n";
        case Symbology::Gs1_128:
            // The GS1 mode takes the identifiers from the parentheses: a lot holding one would
            // be read as another element.
            if (label.lot.find_first_of("()") != std::string::npos) {
                return Error{"the lot " + label.lot + " of " + label.stock_code +
                             " holds a parenthesis, which a ZPL GS1-128 cannot carry"};
            }
            return at + "^BY2^BCN," + bars + ",Y,N,N,D^FH^FD" + Escaped(label.barcode_data) +
                   "^FS\n";
        case Symbology::Gs1DataMatrix: {
            // FNC1 first, written `1 with ` as the escape: no GS1 character is a backtick. The
            // lot, of varying length, comes last and needs no separator.
            std::string data = "`1";
            for (const auto& [ai, value] : Gs1Elements(label))
                data += ai + value;
            const int module = std::max(3, height / 24);
            return at + "^BXN," + std::to_string(module) + ",200,0,0,6,`^FD" + data + "^FS\n";
        }
    }
    return Error{"the barcode of " + label.stock_code + " has no ZPL form"};
}

Result<std::string> Format(const Label& label, int width, int height, std::size_t copies) {
    const int inner = width - 2 * kPadding;
    std::string zpl =
        "^XA\n^CI28\n^PW" + std::to_string(width) + "\n^LL" + std::to_string(height) + "\n^LH0,0\n";
    zpl += Text(kPadding, kPadding, inner, 28, 'L', label.stock_code);
    zpl += Text(kPadding, kPadding, inner, 28, 'R', label.sales_price);
    zpl += Text(kPadding, kPadding + 30, inner, 20, 'L', label.description);
    const int top = kPadding + 56;
    const int symbol_height = height - top - kPadding - 24;  // the printed text under the bars
    Result<std::string> symbol = Symbol(label, kPadding, top, symbol_height);
    if (!symbol) return symbol;
    zpl += symbol.value();
    if (label.symbology == Symbology::Gs1DataMatrix) {
        // Beside the square, what it holds for a person to read.
        std::string lines = "GTIN " + label.gtin;
        if (!label.lot.empty()) lines += "\\&Lot " + label.lot;
        if (!label.expiry.empty()) lines += "\\&Exp " + label.expiry;
        zpl += Text(width / 2, top, width / 2 - kPadding, 20, 'L', lines, 3);
    }
    zpl += "^PQ" + std::to_string(copies) + "\n^XZ\n";
    return zpl;
}
}  // namespace

Result<std::string> LabelsZpl(LabelStock stock, const std::vector<Label>& labels) {
    if (labels.empty()) return Error{"there are no labels to print"};
    const LabelPlace place = PlaceLabels(stock, 1).front();
    const int width = static_cast<int>(place.width * kZplDotsPerMm);
    const int height = static_cast<int>(place.height * kZplDotsPerMm);
    std::string zpl;
    for (std::size_t first = 0; first < labels.size();) {
        std::size_t end = first + 1;
        while (end < labels.size() && labels[end] == labels[first])
            ++end;
        Result<std::string> format = Format(labels[first], width, height, end - first);
        if (!format) return format;
        zpl += format.value();
        first = end;
    }
    return zpl;
}

}  // namespace ovrin::labels
