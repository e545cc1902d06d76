/*
 * Checks and normalises barcodes. StoredBarcode trims and screens text; when the text has a GTIN's
 * digit count, it goes to Gtin14. Gtin14 compares the last digit with GtinCheckDigit of the rest
 * and pads to fourteen digits with zeros in front.
 */
#include "gtin.h"

#include <algorithm>

#include "platform/base/blanks.h"

namespace ovrin::sdo {

namespace {
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
constexpr std::size_t kLongestBarcode = 48;
}  // namespace

char GtinCheckDigit(std::string_view digits) {
    int sum = 0;
    int weight = 3;
    // Weights alternate 3, 1, 3... starting at the rightmost digit. For "1234567":
    // 7·3+6+5·3+4+3·3+2+1·3 = 60, and 60 % 10 is 0, so the digit is '0'. The outer % 10 turns a
    // result of 10 into 0.
    for (auto c = digits.rbegin(); c != digits.rend(); ++c) {
        sum += (*c - '0') * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool HasGtinShape(std::string_view text) {
    std::size_t n = text.size();
    return (n == 8 || n == 12 || n == 13 || n == 14) && AllDigits(text);
}

Result<std::string> Gtin14(std::string_view text) {
    if (!HasGtinShape(text)) {
        return Error{"\"" + std::string(text) + "\" is not a GTIN (8, 12, 13 or 14 digits)"};
    }
    // The digit is computed from every character but the last and compared with the last.
    char expected = GtinCheckDigit(text.substr(0, text.size() - 1));
    if (expected != text.back()) {
        return Error{"the GTIN " + std::string(text) + " has the check digit " + text.back() +
                     ", it should be " + expected};
    }
    // Zeros pad the text to 14 digits, so "12345670" becomes "00000012345670".
    return std::string(14 - text.size(), '0') + std::string(text);
}

std::optional<std::string> Gtin13Of(std::string_view gtin14) {
    // Only a 14-digit text starting with 0 loses that 0 to become 13 digits.
    if (gtin14.size() != 14 || gtin14[0] != '0' || !AllDigits(gtin14)) return std::nullopt;
    return std::string(gtin14.substr(1));
}

Result<std::string> StoredBarcode(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty()) return Error{"the barcode is empty"};
    if (text.size() > kLongestBarcode) {
        return Error{"the barcode is longer than " + std::to_string(kLongestBarcode) +
                     " characters"};
    }
    for (char c : text) {
        // The range 0x21 to 0x7E leaves out the space, so a blank inside the barcode is refused
        // too.
        if (c < 0x21 || c > 0x7E)
            return Error{"the barcode holds a character that is not printable ASCII"};
    }
    // A GTIN-shaped text with a wrong check digit is refused; it is not kept as written.
    if (HasGtinShape(text)) return Gtin14(text);
    return std::string(text);
}

}  // namespace ovrin::sdo
