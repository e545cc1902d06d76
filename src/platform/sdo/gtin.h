#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace ovrin::sdo {

// The check digit (mod 10, weights 3 and 1 from the right) that completes digits, which hold a
// GTIN without its last digit. digits must be digits only.
char GtinCheckDigit(std::string_view digits);

// Whether text is written as a GTIN would be: 8, 12, 13 or 14 digits (EAN-8, UPC-A, EAN-13,
// ITF-14), whatever its check digit.
bool HasGtinShape(std::string_view text);

// The GTIN as the fourteen digits every GTIN is compared as (zeros in front), after checking its
// check digit; why it is not a GTIN otherwise. A UPC-A and the EAN-13 of the same item give the
// same text.
Result<std::string> Gtin14(std::string_view text);

// The GTIN-13 (EAN-13) of a GTIN-14 whose first digit is 0; nothing for any other.
std::optional<std::string> Gtin13Of(std::string_view gtin14);

// A barcode as the company keeps it: a GTIN as its GTIN-14 (its check digit checked), any other
// code as written, blanks around it removed. Refused when empty, longer than 48 characters, or
// holding a character outside printable ASCII.
Result<std::string> StoredBarcode(std::string_view text);

}  // namespace ovrin::sdo
