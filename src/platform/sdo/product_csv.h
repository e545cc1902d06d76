#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "company_products.h"
#include "csv.h"

namespace ovrin::sdo {

enum class ProductColumn : int;

// The products of a CSV file as ImportProductsCsv reads them, without a company: the header row
// on opening, then one product a data row, as the text arrives.
class ProductCsvReader {
  public:
    struct Line {
        std::size_t number = 0;  // the line its record starts on
        ProductRow row;
    };

    // Reads up to the header row. Error when the source fails, or the text has no header, or the
    // header names a field unknown or twice, or no STOCK_CODE.
    static Result<ProductCsvReader> Open(TextSource source, std::string_view source_name);

    // The next product; none at the end of the text. Error when the source fails, or at a fault
    // of the text, naming its line.
    Result<std::optional<Line>> Next();

    // A message about the file's text: after the file's name, when it has one.
    Error InFile(const std::string& text) const;

  private:
    ProductCsvReader(TextSource source, std::string_view source_name)
        : source_(std::move(source)), name_(source_name) {}
    Result<std::optional<CsvRecord>> NextRecord();

    TextSource source_;
    std::string name_;
    CsvParser parser_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    bool ended_ = false;
    std::optional<Error> fault_;
    std::vector<ProductColumn> columns_;
};

}  // namespace ovrin::sdo
