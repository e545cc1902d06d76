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

// For each line, the product of the list with its code when the list answers it: the note
// gives the line's cost, and the list tells the code as the company holds it. 0 otherwise.
std::vector<int> InList(const ProductCatalogue* products, const std::vector<NoteLine>& lines,
                        int qty_decimals) {
    if (!products) return std::vector<int>(lines.size(), 0);
    // Every line asks, so that each answer stands at its line's place; a line whose cost the
    // note does not give asks with no code, which finds nothing.
    std::vector<std::string_view> asked(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const NoteLine& line = lines[i];
        // Only a total needs the units it is shared by.
        const bool note_costs =
            !line.stock_code.empty() && !line.cost.empty() &&
            (!line.cost_is_total || CostFromNote(line, FormatRounded(line.expected, qty_decimals)));
        if (note_costs) asked[i] = line.stock_code;
    }
    std::vector<int> listed = products->FindCodes(asked);
    // Apart from the look-ups, so that the reads of many products are under way at once; each
    // text is read once every line is matched, by which time it is there.
    for (int& found : listed) {
        std::optional<std::string_view> stored =
            found != 0 ? products->StockCode(found) : std::nullopt;
        if (stored) {
            __builtin_prefetch(stored->data());
        } else {
            found = 0;
        }
    }
    return listed;
}

// Everything the lines name, asked of the company at once, so a server answers the note in a
// few exchanges whatever its length: the stock codes, the barcodes, and where each line's are.
struct Questions {
    std::vector<std::string> codes;
    std::vector<std::string> scanned;
    std::vector<Asked> asked;
};

Questions QuestionsOf(const std::vector<NoteLine>& lines, const std::vector<int>& listed) {
    Questions questions;
    questions.asked.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const NoteLine& line = lines[i];
        Asked& asked = questions.asked[i];
        if (!line.stock_code.empty()) {
            if (!listed[i]) asked.code = Add(questions.codes, line.stock_code);
            continue;
        }
        if (!line.gtin.empty()) asked.gtin = Add(questions.scanned, line.gtin);
        if (!line.seller_code.empty()) {
            asked.seller_code = Add(questions.scanned, line.seller_code);
            asked.code = Add(questions.codes, line.seller_code);
        }
    }
    return questions;
}

// The code and description of the list's product i: the description as the list shows it (a
// posting takes the company's own).
void TakeFromList(MatchedLine& one, const ProductCatalogue& products, int i) {
    const std::string_view code = *products.StockCode(i);
    one.stock_code = code;
    std::optional<std::string_view> description = products.Description(i);
    one.description = description ? *description : products.Product(i).substr(code.size() + 3);
}

void TakeFound(MatchedLine& one, std::optional<Named>& product) {
    if (!product) return;
    one.stock_code = std::move(product->stock_code);
    one.description = std::move(product->description);
}

// The line's units and unit cost; the product's last purchase price when the note's cost does
// not stand (0 when the company has no such product).
void FillFigures(MatchedLine& one, double last_purchase_price, int qty_decimals,
                 int unit_decimals) {
    const NoteLine& line = one.note;
    const std::string pack = one.pack == 1 ? std::string() : std::to_string(one.pack);
    one.units = one.pack == 1 ? FormatRounded(line.expected, qty_decimals)
                              : FormatProduct(line.expected, pack, qty_decimals);
    if (CostFromNote(line, one.units)) {
        one.cost_from_note = true;
        one.unit_cost = line.cost_is_total ? FormatQuotient(line.cost, one.units, unit_decimals)
                        : one.pack == 1    ? FormatRounded(line.cost, unit_decimals)
                                           : FormatQuotient(line.cost, pack, unit_decimals);
    } else {
        one.unit_cost = FormatDecimal(last_purchase_price, unit_decimals);
    }
}
}  // namespace

std::string MatchedLine::Named() const {
    return !note.stock_code.empty() ? "code " + note.stock_code
           : !note.gtin.empty()     ? "GTIN " + note.gtin
                                    : "the supplier's code " + note.seller_code;
}

Result<std::vector<MatchedLine>> MatchNote(sdo::Workspace& workspace, std::vector<NoteLine> lines,
                                           int qty_decimals, int unit_decimals,
                                           const ProductCatalogue* products) {
    Result<std::unique_ptr<sdo::StockRecord>> made_records =
        workspace.CreateObjectAs<sdo::StockRecord>("StockRecord");
    if (!made_records) return made_records.failure();
    Result<std::unique_ptr<sdo::StockBarcode>> made_barcodes =
        workspace.CreateObjectAs<sdo::StockBarcode>("StockBarcode");
    if (!made_barcodes) return made_barcodes.failure();
    sdo::StockRecord& records = **made_records;
    sdo::StockBarcode& barcodes = **made_barcodes;

    // The list answers what it can; the company the rest.
    std::vector<int> listed = InList(products, lines, qty_decimals);
    auto [codes, scanned, asked] = QuestionsOf(lines, listed);
    Result<std::vector<std::optional<Named>>> by_code = records.FindCodes(codes);
    if (!by_code) return Error{by_code.error()};
    Result<std::vector<sdo::BarcodeOwnerOf>> owners = barcodes.OwnersOf(scanned);
    if (!owners) return Error{owners.error()};

    // A barcode's owner comes before the seller's code taken as a stock code.
    std::vector<const sdo::BarcodeOwnerOf*> owner_of(lines.size(), nullptr);
    std::vector<std::string> owner_codes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::optional<std::size_t> at : {asked[i].gtin, asked[i].seller_code}) {
            if (!owner_of[i] && at && !owners.value()[*at].stock_code.empty())
                owner_of[i] = &owners.value()[*at];
        }
        if (owner_of[i]) owner_codes.push_back(owner_of[i]->stock_code);
    }
    Result<std::vector<std::optional<Named>>> owned = records.FindCodes(owner_codes);
    if (!owned) return Error{owned.error()};

    std::vector<MatchedLine> matched;
    matched.reserve(lines.size());
    std::size_t next_owned = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        MatchedLine& one = matched.emplace_back(std::move(lines[i]));
        std::optional<Named>* product = nullptr;
        if (owner_of[i]) {
            one.pack = owner_of[i]->pack;
            product = &owned.value()[next_owned++];
        } else if (asked[i].code) {
            product = &by_code.value()[*asked[i].code];
        }
        double last_purchase_price = 0;
        if (product && *product) {
            last_purchase_price = (*product)->last_purchase_price;
            TakeFound(one, *product);
        } else if (listed[i]) {
            TakeFromList(one, *products, listed[i]);
        }
        FillFigures(one, last_purchase_price, qty_decimals, unit_decimals);
    }
    return matched;
}

}  // namespace ovrin::delivery
