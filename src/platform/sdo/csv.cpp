#include "csv.h"

namespace ovrin::sdo {

Result<std::vector<CsvRecord>> ParseCsv(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::size_t skipped = 0;  // offsets count from the start of the text as given
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
        skipped = kByteOrderMark.size();
    }
    std::vector<CsvRecord> records;
    CsvRecord record{1, {}, skipped, skipped};
    std::string field;
    std::size_t line = 1;
    bool quoted = false;
    bool field_was_quoted = false;
    bool record_has_content = false;
    auto end_field = [&] {
        record.fields.push_back(std::move(field));
        field.clear();
        field_was_quoted = false;
    };
    // end: where the record's line break starts (or the text ends).
    auto end_record = [&](std::size_t end) {
        if (record_has_content) {
            end_field();
            record.end = skipped + end;
            records.push_back(std::move(record));
        }
        field.clear();
        std::size_t next = end < text.size() && text[end] == '\r' ? end + 2 : end + 1;
        record = CsvRecord{line + 1, {}, skipped + next, skipped + next};
        record_has_content = false;
        field_was_quoted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == '"') {
            if (!field.empty() || field_was_quoted) {
                return Error{"line " + std::to_string(line) + ": a quote inside an unquoted field"};
            }
            quoted = true;
            field_was_quoted = true;
            record_has_content = true;
        } else if (c == ',') {
            end_field();
            record_has_content = true;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // The LF that follows ends the record.
        } else if (c == '\n') {
            end_record(i > 0 && text[i - 1] == '\r' ? i - 1 : i);
            ++line;
        } else {
            if (field_was_quoted) {
                return Error{"line " + std::to_string(line) + ": text after a closing quote"};
            }
            field += c;
            record_has_content = true;
        }
    }
    if (quoted) return Error{"line " + std::to_string(record.line) + ": a quote is never closed"};
    end_record(text.size());
    return records;
}

std::string CsvField(std::string_view field) {
    bool needs_quotes = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!needs_quotes) return std::string(field);
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace ovrin::sdo
