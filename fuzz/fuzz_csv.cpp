// Fuzz target: CSV text as the batch and import-products read it. Read in two pieces, cut where
// the first byte says, or record by record, it must read as it reads whole; every record must stand
// inside the text; the adjustments reader and the products reader must refuse or read it without
// failing, and what they read must keep to their rules.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/utf8.h"
#include "platform/sdo/csv.h"
#include "platform/sdo/product_csv.h"
#include "posting/adjustment_file.h"

namespace {
using namespace ovrin;

void Check(bool holds) {
    if (!holds) std::abort();
}

// The records of text, fed in the pieces named by cuts (offsets into it).
Result<std::vector<sdo::CsvRecord>> Records(std::string_view text, std::size_t cut) {
    sdo::CsvParser parser;
    Status read = parser.Feed(text.substr(0, cut));
    if (read) read = parser.Feed(text.substr(cut));
    if (read) read = parser.Finish();
    if (!read) return Error{read.error()};
    std::vector<sdo::CsvRecord> records;
    while (parser.HasRecord())
        records.push_back(parser.TakeRecord());
    return records;
}

void CheckRecords(std::string_view text) {
    const std::size_t cut = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % text.size();
    auto whole = sdo::ParseCsv(text);
    auto pieces = Records(text, cut);
    Check(whole.ok() == pieces.ok());
    if (!whole) {
        Check(whole.error() == pieces.error());
        return;
    }
    Check(whole->size() == pieces->size());
    // Record by record, split in place or parsed, the same fields on the same lines.
    std::size_t each = 0;
    Status walked = sdo::ForEachCsvRecord(text, [&](std::size_t line, auto fields) -> Status {
        Check(each < whole->size() && whole->at(each).line == line &&
              std::equal(fields.begin(), fields.end(), whole->at(each).fields.begin(),
                         whole->at(each).fields.end()));
        ++each;
        return {};
    });
    Check(walked.ok() && each == whole->size());
    std::size_t last_end = 0;
    for (std::size_t i = 0; i < whole->size(); ++i) {
        const sdo::CsvRecord& one = whole->at(i);
        const sdo::CsvRecord& other = pieces->at(i);
        Check(one.fields == other.fields && one.line == other.line && one.begin == other.begin &&
              one.end == other.end);
        Check(one.begin <= one.end && one.end <= text.size() && one.begin >= last_end);
        Check(!one.fields.empty());
        last_end = one.end;
    }
}

void CheckAdjustments(std::string_view text) {
    Result<AdjustmentFile> file = ReadAdjustmentFile(text);
    if (!file) return;
    Check(file->header_begin <= file->header_end && file->header_end <= text.size());
    for (const FileLine& line : file->lines) {
        Check(line.begin <= line.end && line.end <= text.size() && line.line >= 1);
        if (!line.problem.empty()) continue;
        Result<std::string_view> quantity = ReadFileNumber(line.quantity);
        if (quantity) Check(!quantity->empty());
    }
}

void CheckProducts(std::string_view text) {
    sdo::TextSource source = [text](char* buffer, std::size_t size) mutable -> Result<std::size_t> {
        // Small pieces, so records cross them.
        std::size_t count = std::min({size, text.size(), std::size_t{5}});
        std::copy_n(text.data(), count, buffer);
        text.remove_prefix(count);
        return count;
    };
    Result<sdo::ProductCsvReader> reader = sdo::ProductCsvReader::Open(source, "fuzz.csv");
    if (!reader) return;
    for (;;) {
        auto line = reader->Next();
        if (!line || !line.value()) return;
        const sdo::ProductRow& row = line.value()->row;
        Check(!row.stock_code.empty() && row.stock_code.front() != ' ' &&
              row.stock_code.back() != ' ');
        Check(IsValidUtf8(row.stock_code) && CountCharacters(row.stock_code) <= 30);
        Check(sdo::CheckProductText("", row.description).ok());
        for (double figure : {row.sales_price, row.last_purchase_price})
            Check(figure >= 0 && figure <= 99999999);
        Check(row.qty_in_stock >= -99999999 && row.qty_in_stock <= 99999999);
        for (const std::string& barcode : row.barcodes)
            Check(!barcode.empty());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRecords(text);
    CheckAdjustments(text);
    CheckProducts(text);
    return 0;
}
