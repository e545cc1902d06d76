#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace ovrin::delivery {

// One line of a supplier's note: what it says should be in the boxes. Figures are texts, exact.
struct NoteLine {
    // Where the note gives it, from 1: its line in a CSV file, its place among a despatch
    // advice's despatch lines.
    std::size_t line = 0;
    std::string stock_code = {};   // the company's code, when the note gives it
    std::string gtin = {};         // the item's GTIN-14, when the note gives one
    std::string seller_code = {};  // the supplier's own code of the item
    std::string expected = {};     // the quantity the note says was sent
    std::string cost = {};         // the note's cost, "" when it gives none
    bool cost_is_total = false;    // the cost is the line's total rather than a unit's
    std::string lot = {};
    std::string expiry = {};  // YYYY-MM-DD
};

// A supplier's note of what a delivery holds: its number and supplier name the delivery, so that
// it is posted once.
struct DeliveryNote {
    std::string number;
    std::string supplier;
    std::vector<NoteLine> lines;
};

// The most bytes of a note read.
inline constexpr std::size_t kDeliveryNoteLimit = 16u * 1024 * 1024;

// Reads a note as the supplier sent it: a UBL 2.1 DespatchAdvice when the text is XML, else CSV
// (see ReadNoteCsv). A note that cannot be read says which line and why.
Result<DeliveryNote> ReadDeliveryNote(std::string_view text);

// A note as CSV, a header row naming its columns in any order, ASCII case ignored: STOCK_CODE,
// EXPECTED_QTY, and optionally TOTAL_COST or UNIT_COST, LOT, EXPIRY, and DELIVERY_NOTE and
// SUPPLIER, each the same on every line.
Result<DeliveryNote> ReadNoteCsv(std::string_view text);

// A UBL 2.1 DespatchAdvice: its cbc:ID, the despatching supplier's party name, and each
// cac:DespatchLine's cbc:DeliveredQuantity, the item's GTIN (cac:StandardItemIdentification of
// scheme 0160) or the seller's item code, and the lot and expiry date of its cac:ItemInstance.
// Elements are known by their namespaces, whatever their prefixes; a document type declaration
// is refused, so no entity of the file's own is ever expanded.
Result<DeliveryNote> ReadDespatchAdvice(std::string_view xml);

}  // namespace ovrin::delivery
