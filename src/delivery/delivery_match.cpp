#include "delivery_match.h"

#include <optional>

#include "entry/number_text.h"
#include "platform/sdo/stock_barcode.h"
#include "platform/sdo/stock_record.h"

namespace ovrin::delivery {

namespace {
using Named = sdo::StockRecord::Named;

// Where each line's product is asked: places in the lists of codes and barcodes asked together.
struct Asked {
    std::optional<std::size_t> code;         // its stock code, else the seller's code as one
    std::optional<std::size_t> gtin;         // as a barcode
    std::optional<std::size_t> seller_code;  // as a barcode
};

std::size_t Add(std::vector<std::string>& keys, const std::string& key) {
    keys.push_back(key);
    return keys.size() - 1;
}

// A note's total is shared by the units it books; units that round to none share nothing, and
// the product's own price stands.
bool CostFromNote(const NoteLine& line, const std::string& units) {
    return !line.cost.empty() && (!line.cost_is_total || ReadNumber(units) > 0);
}

// The product of the list with that code, when the list tells its code as the company holds it;
// its description as the list shows it (a posting takes the company's own).
std::optional<Named> InList(const ProductCatalogue* products, const std::string& code) {
    if (!products) return std::nullopt;
    const int found = products->FindCode(code);
    if (found == 0) return std::nullopt;
    std::optional<std::string_view> stored = products->StockCode(found);
    if (!stored) return std::nullopt;
    std::optional<std::string_view> description = products->Description(found);
    return Named{std::string(*stored),
                 std::string(description ? *description
                                         : products->Product(found).substr(stored->size() + 3))};
}

void FillFigures(MatchedLine& one, const std::optional<Named>& product, int qty_decimals,
                 int unit_decimals) {
    const NoteLine& line = one.note;
    if (product) {
        one.stock_code = product->stock_code;
        one.description = product->description;
    }
    one.units = FormatProduct(line.expected, std::to_string(one.pack), qty_decimals);
    if (CostFromNote(line, one.units)) {
        one.cost_from_note = true;
        one.unit_cost = line.cost_is_total
                            ? FormatQuotient(line.cost, one.units, unit_decimals)
                            : FormatQuotient(line.cost, std::to_string(one.pack), unit_decimals);
    } else {
        one.unit_cost = FormatDecimal(product ? product->last_purchase_price : 0, unit_decimals);
    }
}
}  // namespace

Result<std::vector<MatchedLine>> MatchNote(sdo::Workspace& workspace, const DeliveryNote& note,
                                           int qty_decimals, int unit_decimals,
                                           const ProductCatalogue* products) {
    auto records = workspace.CreateObjectAs<sdo::StockRecord>("StockRecord");
    auto barcodes = workspace.CreateObjectAs<sdo::StockBarcode>("StockBarcode");
    if (!records || !barcodes) return Error{"the company's products could not be opened"};

    // Everything the lines name is asked at once, so a server answers the note in a few
    // exchanges whatever its length.
    std::vector<std::string> codes, scanned;
    std::vector<Asked> asked(note.lines.size());
    std::vector<std::optional<Named>> listed(note.lines.size());
    for (std::size_t i = 0; i < note.lines.size(); ++i) {
        const NoteLine& line = note.lines[i];
        if (!line.stock_code.empty()) {
            // The list answers a code whose cost the note gives; the company the rest.
            listed[i] = InList(products, line.stock_code);
            // Only a total needs the units it is shared by.
            const bool note_costs =
                !line.cost.empty() &&
                (!line.cost_is_total ||
                 CostFromNote(line, FormatProduct(line.expected, "1", qty_decimals)));
            if (!listed[i] || !note_costs) {
                listed[i].reset();
                asked[i].code = Add(codes, line.stock_code);
            }
            continue;
        }
        if (!line.gtin.empty()) asked[i].gtin = Add(scanned, line.gtin);
        if (!line.seller_code.empty()) {
            asked[i].seller_code = Add(scanned, line.seller_code);
            asked[i].code = Add(codes, line.seller_code);
        }
    }
    Result<std::vector<std::optional<Named>>> by_code = records->FindCodes(codes);
    if (!by_code) return Error{by_code.error()};
    Result<std::vector<sdo::BarcodeOwnerOf>> owners = barcodes->OwnersOf(scanned);
    if (!owners) return Error{owners.error()};

    // A barcode's owner comes before the seller's code taken as a stock code.
    std::vector<const sdo::BarcodeOwnerOf*> owner_of(note.lines.size(), nullptr);
    std::vector<std::string> owner_codes;
    for (std::size_t i = 0; i < note.lines.size(); ++i) {
        for (std::optional<std::size_t> at : {asked[i].gtin, asked[i].seller_code}) {
            if (!owner_of[i] && at && !owners.value()[*at].stock_code.empty())
                owner_of[i] = &owners.value()[*at];
        }
        if (owner_of[i]) owner_codes.push_back(owner_of[i]->stock_code);
    }
    Result<std::vector<std::optional<Named>>> owned = records->FindCodes(owner_codes);
    if (!owned) return Error{owned.error()};

    std::vector<MatchedLine> matched;
    matched.reserve(note.lines.size());
    std::size_t next_owned = 0;
    for (std::size_t i = 0; i < note.lines.size(); ++i) {
        const NoteLine& line = note.lines[i];
        MatchedLine one;
        one.note = line;
        one.named = !line.stock_code.empty() ? "code " + line.stock_code
                    : !line.gtin.empty()     ? "GTIN " + line.gtin
                                             : "the supplier's code " + line.seller_code;
        std::optional<Named> product;
        if (owner_of[i]) {
            one.pack = owner_of[i]->pack;
            product = owned.value()[next_owned++];
        } else if (asked[i].code) {
            product = by_code.value()[*asked[i].code];
        } else {
            product = std::move(listed[i]);
        }
        FillFigures(one, product, qty_decimals, unit_decimals);
        matched.push_back(std::move(one));
    }
    return matched;
}

}  // namespace ovrin::delivery
