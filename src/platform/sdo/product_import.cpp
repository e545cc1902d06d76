#include <algorithm>
#include <cstdio>
#include <optional>

#include "company_products.h"
#include "platform/base/utf8.h"
#include "product_csv.h"
#include "product_insert.h"

namespace ovrin::sdo {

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
    Result<ProductCsvReader> reader = ProductCsvReader::Open(source, source_name);
    if (!reader) return Error{reader.error()};
    // Faults of the file found while adding stop it without the database's part in them.
    std::optional<Error> file_fault;
    ImportedRows rows;
    std::optional<std::size_t> failed;
    Status added = WithProductInsert(
        folder,
        [&](db::Database&, ProductInsert& insert) -> Status {
            for (;;) {
                Result<std::optional<ProductCsvReader::Line>> line = reader->Next();
                if (!line) file_fault = Error{line.error()};
                if (!line || !line.value()) break;
                const auto& [number, row] = **line;
                rows.Add(number, row.stock_code);
                if (Status stored = AddRow(insert, row); !stored) return stored;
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
        return reader->InFile("line " + std::to_string(rows.Line(*failed)) + ": " + why);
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
