#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace ovrin::barcode {

// FNC1 as a scanner sends it between elements and in front of an element string.
inline constexpr char kGroupSeparator = '\x1D';

struct Gs1Element {
    std::string ai;
    std::string data;
};

// What a GS1 element string says about the item in the box.
struct Gs1Reading {
    std::vector<Gs1Element> elements;   // in the order scanned
    std::string gtin;                   // (01), else (02), as GTIN-14; "" when neither
    std::optional<std::int64_t> count;  // (37), else (30)
    std::string lot;                    // (10)
    std::string expiry;                 // (17), else (15), as written: YYMMDD

    // The data of the element with that identifier; nothing when there is none.
    std::optional<std::string_view> Data(std::string_view ai) const;
};

// How the scanners at hand send an element string.
struct Gs1Options {
    // Texts that stand for FNC1 (the group separator) where a scanner cannot send ASCII 29,
    // such as "~" or "<GS>". ASCII 29 itself always counts.
    std::vector<std::string> separators;
};

// Whether scan presents itself as an element string: it starts with a GS1 symbology identifier
// (]C1 GS1-128, ]e0 GS1 DataBar, ]d2 GS1 DataMatrix, ]Q3 GS1 QR Code; case counts: ]E0 is
// a plain EAN-13) or with FNC1.
bool IsElementString(std::string_view scan, const Gs1Options& options = {});

// Reads an element string by the table of application identifiers: a predefined-length element
// takes its fixed length, any other runs to the next FNC1 or the end. Each element's data is
// checked (length, digits or the GS1 character set, check digit, date); the first fault is the
// error, naming the element.
Result<Gs1Reading> ParseElementString(std::string_view scan, const Gs1Options& options = {});

// A YYMMDD date of an element as YYYY-MM-DD, its century chosen by the standard's rule from
// this_year (up to 49 years back, 50 ahead); DD 00 is the month's last day.
std::string Gs1DateIso(std::string_view yymmdd, int this_year);

}  // namespace ovrin::barcode
