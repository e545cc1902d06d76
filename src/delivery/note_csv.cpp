#include <algorithm>
#include <optional>

#include "delivery_note.h"
#include "note_fields.h"
#include "platform/sdo/csv.h"

namespace ovrin::delivery {

namespace {
enum class Column { StockCode, Expected, TotalCost, UnitCost, Lot, Expiry, NoteNumber, Supplier };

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

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
               return upper(x) == upper(y);
           });
}

// The field without the blanks around it, taken from the record.
std::string Trimmed(std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
    return std::move(text);
}

// The header's columns, each known and named once, STOCK_CODE and EXPECTED_QTY among them.
Result<std::vector<Column>> HeaderColumns(const std::vector<std::string>& names) {
    std::vector<Column> columns;
    for (const std::string& name : names) {
        auto known = std::find_if(std::begin(kColumns), std::end(kColumns),
                                  [&](const auto& column) { return SameName(name, column.first); });
        if (known == std::end(kColumns)) return Error{"line 1: unknown column " + name};
        if (std::find(columns.begin(), columns.end(), known->second) != columns.end())
            return Error{"line 1: the column " + std::string(known->first) + " is named twice"};
        columns.push_back(known->second);
    }
    for (auto [name, column] : {std::pair{"STOCK_CODE", Column::StockCode},
                                std::pair{"EXPECTED_QTY", Column::Expected}}) {
        if (std::find(columns.begin(), columns.end(), column) == columns.end())
            return Error{std::string("line 1: the header has no ") + name};
    }
    if (std::count(columns.begin(), columns.end(), Column::TotalCost) +
            std::count(columns.begin(), columns.end(), Column::UnitCost) >
        1) {
        return Error{"line 1: a note gives TOTAL_COST or UNIT_COST, not both"};
    }
    return columns;
}

// The note's number or supplier as this line gives it: the same as every line before it.
Status SameOnEveryLine(std::string& kept, const std::string& given, const char* column,
                       bool first) {
    if (first) {
        kept = given;
        return {};
    }
    if (given != kept) {
        return Error{std::string(column) + " \"" + given + "\" differs from the lines before (\"" +
                     kept + "\")"};
    }
    return {};
}
}  // namespace

Result<DeliveryNote> ReadNoteCsv(std::string_view text) {
    Result<std::vector<sdo::CsvRecord>> records = sdo::ParseCsv(text);
    if (!records) return Error{records.error()};
    if (records->empty()) return Error{"the note has no header row"};
    Result<std::vector<Column>> columns = HeaderColumns(records->front().fields);
    if (!columns) return Error{columns.error()};
    DeliveryNote note;
    for (std::size_t r = 1; r < records->size(); ++r) {
        sdo::CsvRecord& record = (*records)[r];
        auto where = [&] { return "line " + std::to_string(record.line) + ": "; };
        if (record.fields.size() != columns->size()) {
            return Error{where() + "has " + std::to_string(record.fields.size()) +
                         " fields, the header has " + std::to_string(columns->size())};
        }
        NoteLine line;
        line.line = record.line;
        for (std::size_t i = 0; i < columns->size(); ++i) {
            std::string field = Trimmed(record.fields[i]);
            Status read;
            switch ((*columns)[i]) {
                case Column::StockCode:
                    line.stock_code = std::move(field);
                    break;
                case Column::Expected:
                    read = ReadQuantity("EXPECTED_QTY", field, line.expected);
                    break;
                case Column::TotalCost:
                case Column::UnitCost:
                    line.cost_is_total = (*columns)[i] == Column::TotalCost;
                    if (!field.empty())
                        read = ReadCost(line.cost_is_total ? "TOTAL_COST" : "UNIT_COST", field,
                                        line.cost);
                    break;
                case Column::Lot:
                    line.lot = std::move(field);
                    break;
                case Column::Expiry:
                    read = ReadExpiry(field, line.expiry);
                    break;
                case Column::NoteNumber:
                    read = SameOnEveryLine(note.number, field, "DELIVERY_NOTE", r == 1);
                    break;
                case Column::Supplier:
                    read = SameOnEveryLine(note.supplier, field, "SUPPLIER", r == 1);
                    break;
            }
            if (!read) return Error{where() + read.error()};
        }
        if (line.stock_code.empty()) return Error{where() + "STOCK_CODE is empty"};
        note.lines.push_back(std::move(line));
    }
    if (note.lines.empty()) return Error{"the note has no lines"};
    return note;
}

}  // namespace ovrin::delivery
