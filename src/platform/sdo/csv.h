#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace ovrin::sdo {

struct CsvRecord {
    std::size_t line = 0;  // the line the record starts on, from 1
    std::vector<std::string> fields;
    // Where the record stands in the text, its line break left out: text.substr(begin,
    // end - begin) is the record exactly as written.
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Splits comma-separated text into records. Fields may be quoted; a quoted field may hold
// commas, doubled quotes and line breaks. Lines end in LF or CR LF; blank lines are skipped. A
// UTF-8 byte order mark at the start, as some spreadsheets write, is not part of the first field.
Result<std::vector<CsvRecord>> ParseCsv(std::string_view text);

// The field as it must be written: quoted when it holds a comma, quote, line break or blanks
// at either end.
std::string CsvField(std::string_view field);

}  // namespace ovrin::sdo
