/*
 * Turns received lines into printable labels. ReceivedLinesOf reads the lines from a delivery file
 * and LinesOfLog from the posted log. LabelsForLines looks up each line's product in the company,
 * builds its label through LabelOf and repeats it once per line or once per unit. Any label
 * carrying a GTIN is first rebuilt as a scanner would transmit it and parsed back, so a lot or
 * expiry that cannot survive the round trip refuses the whole run.
 */
#include "label_source.h"

#include <cmath>

#include "barcode/gs1_ai_table.h"
#include "barcode/gs1_element_string.h"
#include "entry/number_text.h"
#include "platform/sdo/label_products.h"
#include "posting/adjustment_file.h"

namespace ovrin::labels {

namespace {
// Why the label's GS1 element string could not be scanned back as written; "" when it can.
std::string Gs1Fault(const Label& label) {
    // The symbols are drawn from the element string with its identifiers in parentheses.
    if (label.lot.find_first_of("()") != std::string::npos)
        return "(10) " + label.lot + " holds a parenthesis, which the labels cannot print";
    // Rebuilt as a scanner transmits it: the symbology prefix, then each identifier followed by
    // its data.
    std::string scan = "]C1";
    std::string previous;
    for (const auto& [ai, data] : Gs1Elements(label)) {
        // A separator follows an element of no predefined length only when another element comes
        // after it; the last element needs none.
        if (!previous.empty() && !barcode::HasPredefinedLength(previous))
            scan += barcode::kGroupSeparator;
        scan += ai + data;
        previous = ai;
    }
    Result<barcode::Gs1Reading> read = barcode::ParseElementString(scan);
    // An empty string means no fault, which is what LabelsForLines tests for.
    return read ? std::string() : read.error();
}
}  // namespace

Result<std::vector<Label>> LabelsForLines(const std::filesystem::path& folder,
                                          const std::vector<ReceivedLine>& lines, LabelCount count,
                                          Gs1Symbol symbol) {
    Result<sdo::LabelProducts> products = sdo::LabelProducts::Open(folder);
    if (!products) return Error{products.error()};
    std::vector<Label> labels;
    for (const ReceivedLine& line : lines) {
        Result<std::optional<sdo::LabelledProduct>> found = products->Find(line.stock_code);
        if (!found) return Error{found.error()};
        // A lookup that fails is passed on as it is. A product that is not found is refused,
        // naming the line only when the line came from a file.
        if (!found.value()) {
            std::string where = line.line ? "line " + std::to_string(line.line) + ": " : "";
            return Error{where + "unknown product \"" + line.stock_code + "\""};
        }
        const sdo::LabelledProduct& product = *found.value();
        const std::string& code = product.stock_code;
        const int places = products->unit_decimals();
        // The line's own price takes precedence over the product's, and either is written at the
        // company's unit decimals.
        std::string price = line.sale_price.empty()
                                ? FormatDecimal(product.sales_price, places)
                                : FormatDecimal(ReadNumber(line.sale_price), places);
        Label label = LabelOf(code, product.description, price, product.unit_barcodes,
                              {line.lot, line.expiry, symbol});
        // Only labels with a GTIN are checked.
        if (std::string fault = label.gtin.empty() ? "" : Gs1Fault(label); !fault.empty()) {
            std::string where = line.line ? "line " + std::to_string(line.line) + ": " : "";
            return Error{where + "the lot or expiry of " + code +
                         " cannot go into a GS1 barcode: " + fault};
        }
        // The small subtraction stops floating-point error just above a whole number from adding a
        // label: 3.0000000001 gives 3, 2.5 gives 3, and a zero or negative quantity still gets 1.
        double copies = count == LabelCount::PerUnit ? std::ceil(line.quantity - 1e-9) : 1;
        if (copies < 1) copies = 1;
        // Checked before inserting, so a huge quantity is refused without allocating its copies.
        if (labels.size() + copies > kMostLabels) {
            return Error{"more than " + std::to_string(kMostLabels) + " labels"};
        }
        labels.insert(labels.end(), static_cast<std::size_t>(copies), label);
    }
    return labels;
}

std::vector<ReceivedLine> LinesOfLog(const std::vector<LoggedAdjustment>& log) {
    std::vector<ReceivedLine> lines;
    for (const LoggedAdjustment& line : log) {
        if (line.reversed) continue;
        // Log lines carry no line number, so their errors name none.
        lines.push_back({.stock_code = line.stock_code,
                         .quantity = ReadNumber(line.quantity),
                         .sale_price = line.sale_price,
                         .lot = line.lot,
                         .expiry = line.expiry});
    }
    return lines;
}

Result<std::vector<ReceivedLine>> ReceivedLinesOf(std::string_view csv) {
    Result<AdjustmentFile> file = ReadAdjustmentFile(csv);
    if (!file) return Error{file.error()};
    std::vector<ReceivedLine> lines;
    for (const FileLine& line : file->lines) {
        std::string where = "line " + std::to_string(line.line) + ": ";
        if (!line.problem.empty()) return Error{where + line.problem};
        // The quantity is checked as text first and then converted; a sale price is checked only
        // when present.
        Result<std::string_view> quantity = ReadFileNumber(line.quantity);
        if (!quantity) return Error{where + "QUANTITY " + quantity.error()};
        std::string sale_price;
        if (!line.sale_price.empty()) {
            Result<std::string_view> read = ReadFilePrice("SALE_PRICE", line.sale_price);
            if (!read) return Error{where + read.error()};
            sale_price = read.value();
        }
        lines.push_back({line.stock_code, ReadNumber(quantity.value()), sale_price, line.line,
                         line.lot, line.expiry});
    }
    return lines;
}

}  // namespace ovrin::labels
