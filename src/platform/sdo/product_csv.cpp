/*
 * Turns a product CSV into ProductRows. Open reads the header and maps each name, ignoring case,
 * to a column, keeping the header's order for every row after it. Next pulls records from the CSV
 * parser, which NextRecord feeds from the source in 64 KiB pieces. RowFromCsv then fills and
 * checks one row: text fields, figures within range, and barcodes with their box quantities. Every
 * error goes through InFile, so it carries the file's name and, for data rows, the line number.
 */
#include "product_csv.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ascii_case.h"
#include "platform/base/utf8.h"
#include "platform/sdo/gtin.h"
#include "product_barcodes.h"
#include "value.h"

namespace ovrin::sdo {

// The columns a header may name. The header only declares this type, so the reader stores it
// without knowing its values.
enum class ProductColumn : int {
    Code,
    Description,
    SalesPrice,
    LastPurchasePrice,
    Custom1,
    Custom2,
    Custom3,
    WebPublish,
    QtyInStock,
    Barcode,
    BarcodeQty
};

namespace {
using Column = ProductColumn;
// The header names that are accepted, matched ignoring case; they are the same names the product
// export writes.
constexpr std::pair<const char*, Column> kCsvColumns[] = {
    {"STOCK_CODE", Column::Code},         {"DESCRIPTION", Column::Description},
    {"SALES_PRICE", Column::SalesPrice},  {"LAST_PURCHASE_PRICE", Column::LastPurchasePrice},
    {"CUSTOM_1", Column::Custom1},        {"CUSTOM_2", Column::Custom2},
    {"CUSTOM_3", Column::Custom3},        {"WEB_PUBLISH", Column::WebPublish},
    {"QTY_IN_STOCK", Column::QtyInStock}, {"BARCODE", Column::Barcode},
    {"BARCODE_QTY", Column::BarcodeQty},
};

// The largest figure a price or a stock holds, as the window's boxes take it.
constexpr double kHighestFigure = 99999999;

// A figure of the file, between lowest and kHighestFigure; empty is 0.
Result<double> NumberField(const std::string& text, const char* name, double lowest) {
    // An empty field counts as 0, so a blank price or stock is never an error.
    if (text.empty()) return 0.0;
    std::optional<double> number = Value(text).ToNumber();
    if (!number || !std::isfinite(*number)) return Error{name + std::string(" is not a number")};
    // For example, "-5" as SALES_PRICE (lowest 0) fails with "SALES_PRICE is not between 0 and
    // 99999999". The "-99999999" wording is used whenever lowest is negative.
    if (*number < lowest || *number > kHighestFigure) {
        return Error{name + std::string(" is not between ") + (lowest < 0 ? "-99999999" : "0") +
                     " and 99999999"};
    }
    return *number;
}

// There is always at least one part. For example, "" gives [""], and "A||B" gives ["A", "", "B"],
// keeping the empty middle place.
std::vector<std::string_view> SplitAtBars(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) return parts;
        start = bar + 1;
    }
}

// Only spaces count as blank, and an empty text is blank.
bool Blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// BARCODE's barcodes, separated by "|", each with the units its box holds: the figure in the same
// place of BARCODE_QTY, 1 where that is blank or the column absent.
Status ReadRowBarcodes(std::string_view barcodes, std::string_view packs, ProductRow& row) {
    std::vector<std::string_view> codes = SplitAtBars(barcodes);
    std::vector<std::string_view> units = SplitAtBars(packs);
    // An empty or absent BARCODE_QTY splits into one blank part, which means every barcode's box
    // holds 1.
    const bool every_one = units.size() == 1 && Blank(units[0]);
    // Otherwise the places must pair up. For example, BARCODE "A|B" with BARCODE_QTY "12" fails
    // with "BARCODE_QTY has 1 figures for 2 places of BARCODE".
    if (!every_one && units.size() != codes.size()) {
        return Error{"BARCODE_QTY has " + std::to_string(units.size()) + " figures for " +
                     std::to_string(codes.size()) + " places of BARCODE"};
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::string_view pack_text = every_one ? std::string_view() : units[i];
        // A blank place is skipped, unless it has a figure. A BARCODE_QTY of "5" with no BARCODE
        // column splits into one blank code and fails here.
        if (Blank(codes[i])) {
            if (!Blank(pack_text)) return Error{"BARCODE_QTY gives a figure for no barcode"};
            continue;
        }
        Result<std::string> stored = sdo::StoredBarcode(codes[i]);
        if (!stored) return Error{"BARCODE: " + stored.error()};
        std::int64_t pack = 1;
        if (!Blank(pack_text)) {
            std::optional<std::int64_t> units_in_box = PackQuantity(pack_text);
            if (!units_in_box) {
                return Error{"BARCODE_QTY: " + std::string(pack_text) +
                             " is not a whole number from 1 to " +
                             std::to_string(kHighestPackQuantity)};
            }
            pack = *units_in_box;
        }
        // One barcode written twice for a product (in two lengths, or cases) is one.
        auto listed =
            std::find_if(row.barcodes.begin(), row.barcodes.end(),
                         [&](const std::string& had) { return SameIgnoringCase(had, *stored); });
        // A repeat barcode that ignores case is merged when its quantity agrees and refused when
        // it differs. The barcodes and packs vectors stay the same length and are indexed
        // together.
        if (listed == row.barcodes.end()) {
            row.barcodes.push_back(std::move(stored.value()));
            row.packs.push_back(pack);
        } else if (row.packs[static_cast<std::size_t>(listed - row.barcodes.begin())] != pack) {
            return Error{"BARCODE: " + *listed + " is given twice, with two BARCODE_QTY"};
        }
    }
    return {};
}

// The row's text field a column fills; nullptr for a column of another kind.
std::string* TextField(ProductRow& row, Column column) {
    // A null result sends the column on to the barcode or figure handling in RowFromCsv.
    switch (column) {
        case Column::Code:
            return &row.stock_code;
        case Column::Description:
            return &row.description;
        case Column::Custom1:
            return &row.custom_1;
        case Column::Custom2:
            return &row.custom_2;
        case Column::Custom3:
            return &row.custom_3;
        default:
            return nullptr;
    }
}

// A figure column's value, read into the row.
Status ReadFigure(ProductRow& row, Column column, const std::string& text) {
    // The result starts out successful, so columns that are not figures fall through the default
    // case without an error.
    Result<double> number = 0.0;
    switch (column) {
        case Column::SalesPrice:
            number = NumberField(text, "SALES_PRICE", 0);
            if (number) row.sales_price = number.value();
            break;
        case Column::LastPurchasePrice:
            number = NumberField(text, "LAST_PURCHASE_PRICE", 0);
            if (number) row.last_purchase_price = number.value();
            break;
        case Column::QtyInStock:
            number = NumberField(text, "QTY_IN_STOCK", -kHighestFigure);
            if (number) row.qty_in_stock = number.value();
            break;
        case Column::WebPublish:
            number = NumberField(text, "WEB_PUBLISH", 0);
            // WEB_PUBLISH is rounded to the nearest whole number; for example, "1.6" becomes 2.
            if (number) row.web_publish = static_cast<std::int64_t>(std::llround(number.value()));
            break;
        default:
            break;
    }
    if (!number) return Error{number.error()};
    return {};
}

// The code without blanks around it, and both texts checked.
Status CheckCodeAndDescription(ProductRow& row) {
    // Blanks around a code would keep it from ever being found by the code a user types.
    std::size_t first = row.stock_code.find_first_not_of(' ');
    // An all-blank code is erased entirely here, and the empty check below then refuses it.
    row.stock_code.erase(0, first == std::string::npos ? row.stock_code.size() : first);
    // On an empty code, find_last_not_of gives npos, which wraps to 0 after adding 1, so the erase
    // removes nothing.
    row.stock_code.erase(row.stock_code.find_last_not_of(' ') + 1);
    if (row.stock_code.empty()) return Error{"STOCK_CODE is empty"};
    if (Status code = CheckProductText("STOCK_CODE", row.stock_code); !code) return code;
    // Length is counted by CountCharacters, not in bytes.
    if (CountCharacters(row.stock_code) > 30) {
        return Error{"STOCK_CODE is longer than 30 characters"};
    }
    return CheckProductText("DESCRIPTION", row.description);
}

Result<ProductRow> RowFromCsv(const CsvRecord& record, const std::vector<Column>& columns) {
    // A record with more or fewer fields than the header is refused before any field is read.
    if (record.fields.size() != columns.size()) {
        return Error{"has " + std::to_string(record.fields.size()) + " fields, the header has " +
                     std::to_string(columns.size())};
    }
    ProductRow row;
    // The barcode columns are held as pointers into the record until every field is read, since
    // either one may come first in the header.
    const std::string* barcodes = nullptr;
    const std::string* packs = nullptr;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& text = record.fields[i];
        if (std::string* field = TextField(row, columns[i])) {
            *field = text;
        } else if (columns[i] == Column::Barcode) {
            barcodes = &text;
        } else if (columns[i] == Column::BarcodeQty) {
            packs = &text;
        } else if (Status read = ReadFigure(row, columns[i], text); !read) {
            return Error{read.error()};
        }
    }
    // Barcode reading runs if either column is present, so a lone BARCODE_QTY is still checked.
    if (barcodes || packs) {
        Status read = ReadRowBarcodes(barcodes ? *barcodes : "", packs ? *packs : "", row);
        if (!read) return Error{read.error()};
    }
    // The code and description are checked last, so a figure or barcode fault in the same row is
    // reported first.
    if (Status checked = CheckCodeAndDescription(row); !checked) return Error{checked.error()};
    return row;
}
}  // namespace

Result<ProductCsvReader> ProductCsvReader::Open(TextSource source, std::string_view source_name) {
    ProductCsvReader reader(std::move(source), source_name);
    Result<std::optional<CsvRecord>> header = reader.NextRecord();
    if (!header) return Error{header.error()};
    // An empty text is refused here as having no header.
    if (!header.value()) return reader.InFile("The file has no header row");
    bool has_code = false;
    for (const std::string& name : header.value()->fields) {
        std::optional<Column> column;
        const char* known_name = nullptr;
        for (const auto& [known, which] : kCsvColumns) {
            if (SameIgnoringCase(name, known)) {
                column = which;
                known_name = known;
            }
        }
        if (!column) return reader.InFile("line 1: unknown field " + name);
        // The duplicate check works on the column, not the spelling, so "Stock_Code" after
        // "STOCK_CODE" is refused and named in its listed form.
        if (std::find(reader.columns_.begin(), reader.columns_.end(), *column) !=
            reader.columns_.end()) {
            return reader.InFile("line 1: the field " + std::string(known_name) +
                                 " is named twice");
        }
        has_code = has_code || *column == Column::Code;
        reader.columns_.push_back(*column);
    }
    if (!has_code) return reader.InFile("line 1: the header has no STOCK_CODE");
    return reader;
}

Result<std::optional<CsvRecord>> ProductCsvReader::NextRecord() {
    while (!parser_.HasRecord()) {
        // A fault of the text is told after the records before it, so the first fault in the
        // file is the one told, wherever its pieces ended.
        if (fault_) return *fault_;
        // Once the source has ended and the parser holds no record, every later call returns an
        // empty result.
        if (ended_) return std::optional<CsvRecord>{};
        Result<std::size_t> got = source_(buffer_.data(), buffer_.size());
        if (!got) return Error{got.error()};
        // A read of zero bytes marks the end of the text, and Finish lets the parser complete a
        // last record that has no line ending.
        Status read =
            got.value() == 0 ? parser_.Finish() : parser_.Feed({buffer_.data(), got.value()});
        ended_ = got.value() == 0;
        // The fault is held rather than returned, and the loop only reaches it once the records
        // parsed before it are used up. After that, every call returns the same fault.
        if (!read) fault_ = InFile(read.error());
    }
    return std::optional<CsvRecord>{parser_.TakeRecord()};
}

Result<std::optional<ProductCsvReader::Line>> ProductCsvReader::Next() {
    Result<std::optional<CsvRecord>> record = NextRecord();
    if (!record) return Error{record.error()};
    if (!record.value()) return std::optional<Line>{};
    const CsvRecord& one = **record;
    Result<ProductRow> row = RowFromCsv(one, columns_);
    if (!row) return InFile("line " + std::to_string(one.line) + ": " + row.error());
    return std::optional<Line>{Line{one.line, std::move(row.value())}};
}

Error ProductCsvReader::InFile(const std::string& text) const {
    // A source with no name gives the bare text with no prefix.
    return Error{name_.empty() ? text : name_ + ": " + text};
}

}  // namespace ovrin::sdo
