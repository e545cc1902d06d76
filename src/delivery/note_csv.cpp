/*
 * Reads a note written as CSV. The first record is the header, which HeaderColumns turns into one
 * Column per field. Every later record goes through ReadLine, which reads each field into a new
 * NoteLine by its column and checks that the note's number and supplier repeat unchanged. The
 * first failure stops the read, with the record's line as a prefix to its message, and only the
 * error is returned.
 */
#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "delivery_note.h"
#include "note_fields.h"
#include "platform/base/ascii_case.h"
#include "platform/base/blanks.h"
#include "platform/sdo/csv.h"

namespace ovrin::delivery {

namespace {
enum class Column { StockCode, Expected, TotalCost, UnitCost, Lot, Expiry, NoteNumber, Supplier };

// Names are matched ignoring case after blanks are trimmed, so " stock_code " finds STOCK_CODE.
constexpr std::pair<const char*, Column> kColumns[] = {
    {"STOCK_CODE", Column::StockCode},
    {"EXPECTED_QTY", Column::Expected},
    {"TOTAL_COST", Column::TotalCost},
    {"UNIT_COST", Column::UnitCost},
    {"LOT", Column::Lot},
    {"EXPIRY", Column::Expiry},
    {"DELIVERY_NOTE", Column::NoteNumber},
    {"SUPPLIER", Column::Supplier},
};

// The header's columns, each known and named once, STOCK_CODE and EXPECTED_QTY among them.
Result<std::vector<Column>> HeaderColumns(std::span<const std::string_view> names) {
    // The header "Stock_Code,EXPECTED_QTY,UNIT_COST,LOT" gives StockCode, Expected, UnitCost and
    // Lot in field order, which is the order ReadLine uses to read each field. Naming both cost
    // columns fails, because each line's cost would then be read two ways.
    std::vector<Column> columns;
    for (std::string_view given : names) {
        const std::string_view name = TrimBlanks(given);
        auto known =
            std::find_if(std::begin(kColumns), std::end(kColumns),
                         [&](const auto& column) { return SameIgnoringCase(name, column.first); });
        if (known == std::end(kColumns)) return Error{"unknown column " + std::string(name)};
        if (std::find(columns.begin(), columns.end(), known->second) != columns.end())
            return Error{"the column " + std::string(known->first) + " is named twice"};
        columns.push_back(known->second);
    }
    for (auto [name, column] : {std::pair{"STOCK_CODE", Column::StockCode},
                                std::pair{"EXPECTED_QTY", Column::Expected}}) {
        if (std::find(columns.begin(), columns.end(), column) == columns.end())
            return Error{std::string("the header has no ") + name};
    }
    if (std::count(columns.begin(), columns.end(), Column::TotalCost) +
            std::count(columns.begin(), columns.end(), Column::UnitCost) >
        1) {
        return Error{"a note gives TOTAL_COST or UNIT_COST, not both"};
    }
    return columns;
}

// The note's number or supplier as this line gives it: the same as every line before it.
Status SameOnEveryLine(std::string& kept, std::string_view given, const char* column, bool first) {
    // The first data line decides the value, even an empty one: if it leaves SUPPLIER blank, every
    // later line must leave it blank too.
    if (first) {
        kept = given;
        return {};
    }
    if (given != kept) {
        return Error{std::string(column) + " \"" + std::string(given) +
                     "\" differs from the lines before (\"" + kept + "\")"};
    }
    return {};
}

// One line of the note after its header, added to the note.
Status ReadLine(const std::vector<Column>& columns, std::size_t at,
                std::span<const std::string_view> fields, DeliveryNote& note) {
    if (fields.size() != columns.size()) {
        return Error{"has " + std::to_string(fields.size()) + " fields, the header has " +
                     std::to_string(columns.size())};
    }
    // Taken before emplace_back, after which lines is never empty.
    const bool first = note.lines.empty();
    // The line is appended before its fields are read. If it then fails, it stays in note.lines,
    // but ReadNoteCsv returns only the error.
    NoteLine& line = note.lines.emplace_back();
    line.line = at;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string_view field = TrimBlanks(fields[i]);
        Status read;
        switch (columns[i]) {
            case Column::StockCode:
                line.stock_code = field;
                break;
            case Column::Expected:
                read = ReadQuantity("EXPECTED_QTY", field, line.expected);
                break;
            case Column::TotalCost:
            case Column::UnitCost:
                // Set even when the field is blank, so it records which cost column the note uses
                // while cost stays "".
                line.cost_is_total = columns[i] == Column::TotalCost;
                if (!field.empty())
                    read =
                        ReadCost(line.cost_is_total ? "TOTAL_COST" : "UNIT_COST", field, line.cost);
                break;
            case Column::Lot:
                line.lot = field;
                break;
            case Column::Expiry:
                read = ReadExpiry(field, line.expiry);
                break;
            case Column::NoteNumber:
                read = SameOnEveryLine(note.number, field, "DELIVERY_NOTE", first);
                break;
            case Column::Supplier:
                read = SameOnEveryLine(note.supplier, field, "SUPPLIER", first);
                break;
        }
        if (!read) return read;
    }
    // Checked after the loop, so a bad field on the same line is reported instead.
    if (line.stock_code.empty()) return Error{"STOCK_CODE is empty"};
    return {};
}
}  // namespace

Result<DeliveryNote> ReadNoteCsv(std::string_view text) {
    std::optional<std::vector<Column>> columns;
    DeliveryNote note;
    // Room for a line a line break, up to a common note's length: blank lines take none.
    note.lines.reserve(std::min<std::size_t>(
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), 10000));
    Status read = sdo::ForEachCsvRecord(text, [&](std::size_t at, auto fields) -> Status {
        // columns is empty only until the first record, which is always taken as the header.
        if (!columns) {
            Result<std::vector<Column>> header = HeaderColumns(fields);
            if (!header) return Error{"line " + std::to_string(at) + ": " + header.error()};
            columns = std::move(header.value());
            return {};
        }
        Status line_read = ReadLine(*columns, at, fields, note);
        if (!line_read) return Error{"line " + std::to_string(at) + ": " + line_read.error()};
        return {};
    });
    if (!read) return Error{read.error()};
    // No header means there was no record at all; a header with nothing after it gives the "no
    // lines" error below.
    if (!columns) return Error{"the note has no header row"};
    if (note.lines.empty()) return Error{"the note has no lines"};
    return note;
}

}  // namespace ovrin::delivery
