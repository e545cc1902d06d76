#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "ascii_case.h"
#include "barcode/gtin.h"
#include "company_products.h"
#include "csv.h"
#include "platform/base/utf8.h"
#include "product_insert.h"
#include "value.h"

namespace ovrin::sdo {

namespace {
enum class Column {
    Code,
    Description,
    SalesPrice,
    LastPurchasePrice,
    Custom1,
    Custom2,
    Custom3,
    WebPublish,
    QtyInStock,
    Barcode
};
constexpr std::pair<const char*, Column> kCsvColumns[] = {
    {"STOCK_CODE", Column::Code},         {"DESCRIPTION", Column::Description},
    {"SALES_PRICE", Column::SalesPrice},  {"LAST_PURCHASE_PRICE", Column::LastPurchasePrice},
    {"CUSTOM_1", Column::Custom1},        {"CUSTOM_2", Column::Custom2},
    {"CUSTOM_3", Column::Custom3},        {"WEB_PUBLISH", Column::WebPublish},
    {"QTY_IN_STOCK", Column::QtyInStock}, {"BARCODE", Column::Barcode},
};

// The largest figure a price or a stock holds, as the window's boxes take it.
constexpr double kHighestFigure = 99999999;

// A figure of the file, between lowest and kHighestFigure; empty is 0.
Result<double> NumberField(const std::string& text, const char* name, double lowest) {
    if (text.empty()) return 0.0;
    std::optional<double> number = Value(text).ToNumber();
    if (!number || !std::isfinite(*number)) return Error{name + std::string(" is not a number")};
    if (*number < lowest || *number > kHighestFigure) {
        return Error{name + std::string(" is not between ") + (lowest < 0 ? "-99999999" : "0") +
                     " and 99999999"};
    }
    return *number;
}

Result<ProductRow> RowFromCsv(const CsvRecord& record, const std::vector<Column>& columns) {
    if (record.fields.size() != columns.size()) {
        return Error{"has " + std::to_string(record.fields.size()) + " fields, the header has " +
                     std::to_string(columns.size())};
    }
    ProductRow row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& text = record.fields[i];
        Result<double> number = 0.0;
        switch (columns[i]) {
            case Column::Code:
                row.stock_code = text;
                break;
            case Column::Description:
                row.description = text;
                break;
            case Column::Custom1:
                row.custom_1 = text;
                break;
            case Column::Custom2:
                row.custom_2 = text;
                break;
            case Column::Custom3:
                row.custom_3 = text;
                break;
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
            case Column::Barcode:
                for (std::size_t start = 0; start <= text.size();) {
                    std::size_t bar = std::min(text.find('|', start), text.size());
                    std::string one = text.substr(start, bar - start);
                    start = bar + 1;
                    if (one.find_first_not_of(' ') == std::string::npos) continue;
                    Result<std::string> stored = barcode::StoredBarcode(one);
                    if (!stored) return Error{"BARCODE: " + stored.error()};
                    // One barcode written twice for a product (in two lengths, or cases) is one.
                    bool listed = std::any_of(
                        row.barcodes.begin(), row.barcodes.end(),
                        [&](const std::string& had) { return SameIgnoringCase(had, *stored); });
                    if (!listed) row.barcodes.push_back(std::move(stored.value()));
                }
                break;
            case Column::WebPublish:
                number = NumberField(text, "WEB_PUBLISH", 0);
                if (number)
                    row.web_publish = static_cast<std::int64_t>(std::llround(number.value()));
                break;
        }
        if (!number) return Error{number.error()};
    }
    // Blanks around a code would keep it from ever being found by the code a user types.
    std::size_t first = row.stock_code.find_first_not_of(' ');
    row.stock_code.erase(0, first == std::string::npos ? row.stock_code.size() : first);
    row.stock_code.erase(row.stock_code.find_last_not_of(' ') + 1);
    if (row.stock_code.empty()) return Error{"STOCK_CODE is empty"};
    Status code = CheckProductText("STOCK_CODE", row.stock_code);
    if (!code) return Error{code.error()};
    if (CountCharacters(row.stock_code) > 30) {
        return Error{"STOCK_CODE is longer than 30 characters"};
    }
    Status description = CheckProductText("DESCRIPTION", row.description);
    if (!description) return Error{description.error()};
    return row;
}
}  // namespace

Status CheckProductText(std::string_view field, std::string_view text) {
    if (!IsValidUtf8(text)) return Error{std::string(field) + " is not valid UTF-8"};
    // In well-formed UTF-8 every byte of a longer character is 0x80 or above, so bytes will do.
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            return Error{std::string(field) + " holds a control character (" + hex + ")"};
        }
    }
    return {};
}

namespace {
// The records of a CSV file as its pieces arrive; faults of its text name the file.
class CsvStream {
  public:
    CsvStream(const TextSource& source, std::string_view name) : source_(source), name_(name) {}

    // The next record; none at the end of the text.
    Result<std::optional<CsvRecord>> Next() {
        while (!parser_.HasRecord()) {
            if (ended_) return std::optional<CsvRecord>{};
            Result<std::size_t> got = source_(buffer_.data(), buffer_.size());
            if (!got) return Error{got.error()};
            Status read =
                got.value() == 0 ? parser_.Finish() : parser_.Feed({buffer_.data(), got.value()});
            ended_ = got.value() == 0;
            if (!read) return InFile(read.error());
        }
        return std::optional<CsvRecord>{parser_.TakeRecord()};
    }

    Error InFile(const std::string& text) const {
        return Error{name_.empty() ? text : std::string(name_) + ": " + text};
    }

  private:
    const TextSource& source_;
    std::string_view name_;
    CsvParser parser_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    bool ended_ = false;
};

// The columns the header row names.
Result<std::vector<Column>> ReadHeader(const CsvStream& stream, const CsvRecord& header) {
    std::vector<Column> columns;
    bool has_code = false;
    for (const std::string& name : header.fields) {
        std::optional<Column> column;
        const char* known_name = nullptr;
        for (const auto& [known, which] : kCsvColumns) {
            if (SameIgnoringCase(name, known)) {
                column = which;
                known_name = known;
            }
        }
        if (!column) return stream.InFile("line 1: unknown field " + name);
        if (std::find(columns.begin(), columns.end(), *column) != columns.end()) {
            return stream.InFile("line 1: the field " + std::string(known_name) +
                                 " is named twice");
        }
        has_code = has_code || *column == Column::Code;
        columns.push_back(*column);
    }
    if (!has_code) return stream.InFile("line 1: the header has no STOCK_CODE");
    return columns;
}

// Each product's line and code, kept compactly so a refusal from the database can name them
// after the rows themselves are gone: a million products take a few megabytes here.
class ImportedRows {
  public:
    void Add(std::size_t line, std::string_view code) {
        lines_.push_back(line);
        codes_ += code;
        code_ends_.push_back(codes_.size());
    }
    std::size_t size() const { return lines_.size(); }
    std::size_t Line(std::size_t row) const { return lines_[row]; }
    std::string Code(std::size_t row) const {
        std::size_t begin = row == 0 ? 0 : code_ends_[row - 1];
        return codes_.substr(begin, code_ends_[row] - begin);
    }

  private:
    std::vector<std::size_t> lines_;
    std::string codes_;
    std::vector<std::size_t> code_ends_;
};
}  // namespace

Result<std::size_t> ImportProductsCsv(const std::filesystem::path& folder, const TextSource& source,
                                      std::string_view source_name,
                                      const ImportProgress& progress) {
    CsvStream stream(source, source_name);
    Result<std::optional<CsvRecord>> header = stream.Next();
    if (!header) return Error{header.error()};
    if (!header.value()) return stream.InFile("The file has no header row");
    Result<std::vector<Column>> columns = ReadHeader(stream, **header);
    if (!columns) return Error{columns.error()};
    // Faults of the file found while adding stop it without the database's part in them.
    std::optional<Error> file_fault;
    ImportedRows rows;
    std::optional<std::size_t> failed;
    Status added = WithProductInsert(
        folder,
        [&](db::Database&, ProductInsert& insert) -> Status {
            for (;;) {
                Result<std::optional<CsvRecord>> record = stream.Next();
                if (!record) file_fault = Error{record.error()};
                if (!record || !record.value()) break;
                const CsvRecord& one = **record;
                Result<ProductRow> row = RowFromCsv(one, columns.value());
                if (!row) {
                    file_fault =
                        stream.InFile("line " + std::to_string(one.line) + ": " + row.error());
                    break;
                }
                rows.Add(one.line, row->stock_code);
                if (Status stored = AddRow(insert, row.value()); !stored) return stored;
                if (progress) progress(rows.size());
            }
            return file_fault ? Status(*file_fault) : Status();
        },
        &failed);
    if (file_fault) return *file_fault;
    if (added) return rows.size();
    // A full disk or damage met on a row is the company's trouble, told without the row.
    if (failed && *failed < rows.size()) {
        std::string why = added.error().find("UNIQUE") != std::string::npos ||
                                  added.error().find("duplicate key") != std::string::npos
                              ? "the stock code " + rows.Code(*failed) + " already exists"
                              : added.error();
        return stream.InFile("line " + std::to_string(rows.Line(*failed)) + ": " + why);
    }
    return Error{added.error()};
}

Result<std::size_t> ImportProductsCsv(const std::filesystem::path& folder, std::string_view csv,
                                      std::string_view source_name) {
    TextSource whole = [&csv](char* buffer, std::size_t size) -> Result<std::size_t> {
        std::size_t count = std::min(size, csv.size());
        std::copy_n(csv.data(), count, buffer);
        csv.remove_prefix(count);
        return count;
    };
    return ImportProductsCsv(folder, whole, source_name);
}

}  // namespace ovrin::sdo
