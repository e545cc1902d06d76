#pragma once

#include <deque>
#include <functional>
#include <span>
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

// Splits comma-separated text into records as it arrives, piece by piece, so a file of any
// length is read in the memory of the records of one piece. Fields may be quoted; a quoted field
// may hold commas, doubled quotes and line breaks. Lines end in LF or CR LF; blank lines are
// skipped. A UTF-8 byte order mark at the start, as some spreadsheets write, is not part of the
// first field.
class CsvParser {
  public:
    // Reads the next piece of the text. Error on broken quoting, naming the line; the parser
    // takes nothing more after an error.
    Status Feed(std::string_view piece);
    // The text has ended: the last record, if any, becomes whole.
    Status Finish();

    // The records read whole so far, oldest first; take them with TakeRecord.
    bool HasRecord() const { return !records_.empty(); }
    CsvRecord TakeRecord();

  private:
    enum class State { Start, Unquoted, Quoted, QuoteInQuoted, CarriageReturn };
    Status Take(char c);
    Status Content(char c);
    void EndField();
    void EndRecord(std::size_t end);

    State state_ = State::Start;
    std::string byte_order_mark_;  // what of a mark the text has begun with
    std::deque<CsvRecord> records_;
    CsvRecord record_{1, {}, 0, 0};
    std::string field_;
    std::size_t position_ = 0;  // of the byte being read, from the start of the text
    std::size_t line_ = 1;
    bool field_was_quoted_ = false;
    bool record_has_content_ = false;
    std::string error_;
};

// Splits the whole text at once, as CsvParser does.
Result<std::vector<CsvRecord>> ParseCsv(std::string_view text);

// Calls take with each record of the whole text as ParseCsv splits it, the line it starts on
// and its fields; the fields last only for the call. A text with no quote is split in place,
// without copying a field. Stops at take's first error and gives it.
Status ForEachCsvRecord(
    std::string_view text,
    const std::function<Status(std::size_t line, std::span<const std::string_view> fields)>& take);

// The field as it must be written: quoted when it holds a comma, quote, line break or blanks
// at either end.
std::string CsvField(std::string_view field);

}  // namespace ovrin::sdo
