#include "adjustment_file.h"

#include <array>
#include <optional>

#include "entry/number_text.h"
#include "platform/sdo/ascii_case.h"
#include "platform/sdo/csv.h"
#include "support/text_fields.h"

namespace ovrin {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// REASON is what a rejects file adds to the lines it gives back; it is read past, so a mended
// rejects file posts as it is.
enum Column {
    kStockCode,
    kQuantity,
    kTotalCost,
    kUnitCost,
    kSalePrice,
    kDetails,
    kReason,
    kLot,
    kExpiry,
    kColumns
};
constexpr std::array<const char*, kColumns> kColumnNames = {
    "STOCK_CODE", "QUANTITY", "TOTAL_COST", "UNIT_COST", "SALE_PRICE",
    "DETAILS",    "REASON",   "LOT",        "EXPIRY",
};

// FNV-1a, 64 bits: stable across builds and machines, which a journal on disk needs.
std::uint64_t Fingerprint(const FileLine& line, CostColumn cost) {
    std::uint64_t hash = 14695981039346656037ULL;
    auto add = [&](std::string_view text) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ULL;
        }
        hash ^= 0x1F;  // a separator, so "AB","C" differs from "A","BC"
        hash *= 1099511628211ULL;
    };
    add(line.stock_code);
    add(line.quantity);
    add(cost == CostColumn::TotalCost ? "T" : "U");
    add(line.cost);
    add(line.sale_price);
    add(line.details);
    // Only when given, so a journal of a file without them still knows its lines.
    if (!line.lot.empty() || !line.expiry.empty()) {
        add(line.lot);
        add(line.expiry);
    }
    return hash;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}
}  // namespace

Result<std::string_view> ReadFileNumber(std::string_view field) {
    std::string_view text = TrimBlanks(field);
    std::size_t at = 0;
    if (!text.empty() && text.front() == '-') ++at;
    std::size_t whole = 0, fraction = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c == '.' && !point && whole > 0) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++(point ? fraction : whole);
        } else {
            whole = 0;  // anything else spoils it
            break;
        }
    }
    if (whole == 0 || (point && fraction == 0)) {
        return Error{Quoted(text) + " is not a number (digits, and a point before any decimals)"};
    }
    if (whole + fraction > kMostFileDigits) {
        return Error{Quoted(text) + " has more than 15 digits"};
    }
    return text;
}

namespace {
// Where each known column stands in the file.
using ColumnPlaces = std::array<std::optional<std::size_t>, kColumns>;

// The header's columns, each known and named once, with a code, a quantity and one cost among
// them.
Result<ColumnPlaces> HeaderPlaces(const sdo::CsvRecord& header) {
    const std::string where = "line " + std::to_string(header.line) + ": ";
    ColumnPlaces position;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        std::string name = sdo::AsciiUpper(std::string(TrimBlanks(header.fields[i])));
        if (name.empty()) {
            return Error{where + "column " + std::to_string(i + 1) + " of the header has no name"};
        }
        std::size_t column = 0;
        while (column < kColumns && name != kColumnNames[column])
            ++column;
        if (column == kColumns) {
            return Error{where + "unknown column " + Quoted(header.fields[i]) +
                         " (the columns are " + kAdjustmentColumns + ")"};
        }
        if (position[column]) return Error{where + "the column " + name + " appears twice"};
        position[column] = i;
    }
    for (Column required : {kStockCode, kQuantity}) {
        if (!position[required]) {
            return Error{where + "the header has no " + kColumnNames[required] + " column"};
        }
    }
    if (position[kTotalCost] && position[kUnitCost]) {
        return Error{where + "the header has both TOTAL_COST and UNIT_COST; give one of them"};
    }
    if (!position[kTotalCost] && !position[kUnitCost]) {
        return Error{where + "the header has neither TOTAL_COST nor UNIT_COST"};
    }
    return position;
}

// One line after the header; a line of another count of fields keeps only its problem.
FileLine LineOf(const sdo::CsvRecord& record, const ColumnPlaces& position, std::size_t fields) {
    FileLine line;
    line.line = record.line;
    line.begin = record.begin;
    line.end = record.end;
    if (record.fields.size() != fields) {
        line.problem = "the line has " + std::to_string(record.fields.size()) +
                       " fields where the header names " + std::to_string(fields);
        return line;
    }
    auto field = [&](Column column) {
        return position[column] ? std::string(TrimBlanks(record.fields[*position[column]]))
                                : std::string();
    };
    line.stock_code = field(kStockCode);
    line.quantity = field(kQuantity);
    line.cost = field(position[kTotalCost] ? kTotalCost : kUnitCost);
    line.sale_price = field(kSalePrice);
    line.details = field(kDetails);
    line.lot = field(kLot);
    line.expiry = field(kExpiry);
    return line;
}
}  // namespace

Result<AdjustmentFile> ReadAdjustmentFile(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    Result<std::vector<sdo::CsvRecord>> records = sdo::ParseCsv(text);
    if (!records) return Error{records.error()};
    if (records->empty()) return Error{"the file has no header row"};

    const sdo::CsvRecord& header = records->front();
    Result<ColumnPlaces> position = HeaderPlaces(header);
    if (!position) return Error{position.error()};
    AdjustmentFile file;
    file.cost_column = (*position)[kTotalCost] ? CostColumn::TotalCost : CostColumn::UnitCost;
    file.header_begin = header.begin;
    file.header_end = header.end;
    file.reason_column = (*position)[kReason];
    for (std::size_t r = 1; r < records->size(); ++r) {
        FileLine line = LineOf(records->at(r), position.value(), header.fields.size());
        line.fingerprint = Fingerprint(line, file.cost_column);
        file.lines.push_back(std::move(line));
    }
    return file;
}

Result<std::string_view> ReadFilePrice(std::string_view column, std::string_view field) {
    const std::string_view name(column);
    if (field.empty()) return Error{"no " + std::string(name)};
    Result<std::string_view> read = ReadFileNumber(field);
    if (!read) return Error{std::string(name) + " " + read.error()};
    // A number read is below zero when it has a sign and a digit other than 0.
    if (read->front() == '-' && read->find_first_of("123456789") != std::string_view::npos)
        return Error{std::string(name) + " " + std::string(field) + " is negative"};
    return read;
}

}  // namespace ovrin
