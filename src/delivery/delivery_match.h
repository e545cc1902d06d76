#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/product_catalogue.h"
#include "delivery_note.h"
#include "platform/base/result.h"
#include "platform/sdo/workspace.h"

namespace ovrin::delivery {

// A note's line with the product it names in the company.
struct MatchedLine {
    MatchedLine() = default;
    explicit MatchedLine(NoteLine line) : note(std::move(line)) {}

    NoteLine note;
    std::string stock_code;   // as the company holds it; "" when the company has no such product
    std::string description;  // the product's
    std::int64_t pack = 1;    // the units of a box of the GTIN or barcode the line names
    std::string units;        // the units the line books: its quantity × pack
    std::string unit_cost;    // a unit's: the note's where it gives one, else the product's last
                              // purchase price; at the company's unit places
    bool cost_from_note = false;

    // What the line names, as told when no product has it: "code LAMP", "GTIN 0501...".
    std::string Named() const;
};

// Finds each note line's product on the open workspace: by its stock code, else its GTIN (a case's
// GTIN books the case's units), else the seller's item code as a stock code or a barcode. Lines
// whose product the company does not know are kept, with no stock code. An error only when the
// company could not be asked. products: the window's list, which answers a code and the
// description it shows without asking the company when the note gives the line's cost.
Result<std::vector<MatchedLine>> MatchNote(sdo::Workspace& workspace, std::vector<NoteLine> lines,
                                           int qty_decimals, int unit_decimals,
                                           const ProductCatalogue* products = nullptr);

}  // namespace ovrin::delivery
