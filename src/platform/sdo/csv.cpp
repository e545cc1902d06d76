/*
 * Reads CSV incrementally as a byte-level state machine, with helpers that split a whole text or
 * write a single field. Feed copies runs of plain bytes straight into the current field and hands
 * every special byte to Take, which moves between the states. Content, EndField and EndRecord
 * build fields and records, and each finished record waits in a queue for TakeRecord. position_
 * and line_ follow every byte, so records carry their offsets and starting line. A parsing error
 * is kept in error_, and every later Feed or Finish returns it again.
 */
#include "csv.h"

#include <utility>

namespace ovrin::sdo {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The characters that end or quote a field, or a record.
bool IsSpecial(char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
}
}  // namespace

Status CsvParser::Feed(std::string_view piece) {
    if (!error_.empty()) return Error{error_};
    for (std::size_t at = 0; at < piece.size();) {
        // The fast path serves only an open unquoted field. Inside quotes, or after a closing
        // quote, each byte goes through Take. For the piece ab,c, "ab" is appended at once and
        // Take then ends the field at the comma.
        if (state_ == State::Unquoted && !field_was_quoted_) {
            // A run of plain characters goes into the field at once.
            std::size_t end = at;
            while (end < piece.size() && !IsSpecial(piece[end]))
                ++end;
            if (end > at) {
                field_.append(piece.substr(at, end - at));
                record_has_content_ = true;
                position_ += end - at;
                at = end;
                continue;
            }
        }
        // Take may replay held bytes but leaves position_ on this byte, so the single increment
        // after it stays right.
        if (Status taken = Take(piece[at]); !taken) return taken;
        ++position_;
        ++at;
    }
    return {};
}

Status CsvParser::Take(char c) {
    switch (state_) {
        // A mark may be split across pieces, so its bytes are held in byte_order_mark_ until all
        // three have come or one differs.
        case State::Start: {
            // Offsets still count the mark's bytes: they are the text's as given.
            std::string begun = byte_order_mark_ + c;
            if (kByteOrderMark.substr(0, begun.size()) == begun) {
                byte_order_mark_ = begun;
                if (begun.size() == kByteOrderMark.size()) {
                    // Both offsets of the first record skip the mark, so the record's text starts
                    // after it.
                    record_.begin = record_.end = kByteOrderMark.size();
                    state_ = State::Unquoted;
                }
                return {};
            }
            // Not a mark after all: its bytes are the text's own.
            state_ = State::Unquoted;
            // Rewinding by the held bytes and counting each again as it is replayed leaves
            // position_ on c. For a text starting 0xEF then a comma: one byte is held, position_
            // goes from 1 to 0, 0xEF becomes content at 0, and the comma is taken at 1.
            position_ -= byte_order_mark_.size();
            for (char earlier : std::exchange(byte_order_mark_, {})) {
                if (Status taken = Take(earlier); !taken) return taken;
                ++position_;
            }
            return Take(c);
        }
        case State::Quoted:
            if (c == '"') {
                state_ = State::QuoteInQuoted;
            } else {
                // A line break inside quotes still counts toward line_, so later records and
                // errors name their true line.
                if (c == '\n') ++line_;
                field_ += c;
            }
            return {};
        case State::QuoteInQuoted:
            if (c == '"') {  // doubled: a quote of the field's own
                field_ += '"';
                state_ = State::Quoted;
                return {};
            }
            // A lone quote closed the field. The next byte is taken as unquoted, where anything
            // but a separator or line break fails in Content.
            state_ = State::Unquoted;
            return Take(c);
        case State::CarriageReturn:
            state_ = State::Unquoted;
            if (c == '\n') {
                // position_ is the LF's offset, so end is the CR's and the record's text leaves
                // out the whole CR LF.
                EndRecord(position_ - 1);
                ++line_;
                return {};
            }
            // A CR not followed by LF is field content, and the byte after it is then taken
            // normally.
            if (Status content = Content('\r'); !content) return content;
            return Take(c);
        case State::Unquoted:
            break;
    }
    switch (c) {
        case '"':
            // A quote may only open a field: after content, as in ab"c, it is an error that later
            // calls repeat.
            if (!field_.empty() || field_was_quoted_) {
                error_ = "line " + std::to_string(line_) + ": a quote inside an unquoted field";
                return Error{error_};
            }
            state_ = State::Quoted;
            field_was_quoted_ = true;
            record_has_content_ = true;
            return {};
        case ',':
            EndField();
            // A comma marks the record as having content even when its fields are empty, so a line
            // holding only "," gives two empty fields instead of being skipped.
            record_has_content_ = true;
            return {};
        case '\r':  // ends the record when a LF follows
            state_ = State::CarriageReturn;
            return {};
        case '\n':
            // end is the LF's own offset, so the break is left out of the record.
            EndRecord(position_);
            ++line_;
            return {};
        default:
            return Content(c);
    }
}

Status CsvParser::Content(char c) {
    // Once a quoted field has closed, only a comma or a line break may follow; "a"b fails here.
    if (field_was_quoted_) {
        error_ = "line " + std::to_string(line_) + ": text after a closing quote";
        return Error{error_};
    }
    field_ += c;
    record_has_content_ = true;
    return {};
}

void CsvParser::EndField() {
    record_.fields.push_back(std::move(field_));
    // Cleared after the move so the next field starts empty whatever the moved-from string holds.
    field_.clear();
    field_was_quoted_ = false;
}

void CsvParser::EndRecord(std::size_t end) {
    // A record that saw no content, such as a blank line, is dropped. The next record starts on
    // the following line and at the byte after this one; callers raise line_ themselves after this
    // call.
    if (record_has_content_) {
        EndField();
        record_.end = end;
        records_.push_back(std::move(record_));
    }
    field_.clear();
    record_ = CsvRecord{line_ + 1, {}, position_ + 1, position_ + 1};
    record_has_content_ = false;
    field_was_quoted_ = false;
}

Status CsvParser::Finish() {
    if (!error_.empty()) return Error{error_};
    // A text that ended while it could still have been a mark, such as just 0xEF 0xBB, never held
    // a whole mark, so its bytes are fed back as ordinary text. An empty text holds nothing and
    // feeds nothing.
    if (state_ == State::Start) {
        state_ = State::Unquoted;
        position_ -= byte_order_mark_.size();
        if (Status fed = Feed(std::exchange(byte_order_mark_, {})); !fed) return fed;
    }
    // A final CR with no LF after it belongs to the last field.
    if (state_ == State::CarriageReturn) {
        state_ = State::Unquoted;
        if (Status content = Content('\r'); !content) return content;
    }
    // An unclosed quote is reported at the line its record started on. A text ending right after a
    // closing quote is in QuoteInQuoted and passes.
    if (state_ == State::Quoted) {
        error_ = "line " + std::to_string(record_.line) + ": a quote is never closed";
        return Error{error_};
    }
    state_ = State::Unquoted;
    // position_ now equals the text's length, which becomes the last record's end.
    EndRecord(position_);
    return {};
}

// HasRecord() must be true; front() on an empty deque is undefined.
CsvRecord CsvParser::TakeRecord() {
    CsvRecord record = std::move(records_.front());
    records_.pop_front();
    return record;
}

Result<std::vector<CsvRecord>> ParseCsv(std::string_view text) {
    CsvParser parser;
    Status read = parser.Feed(text);
    // Finish runs only after Feed succeeded, so the first error is the one reported.
    if (read) read = parser.Finish();
    if (!read) return Error{read.error()};
    std::vector<CsvRecord> records;
    while (parser.HasRecord())
        records.push_back(parser.TakeRecord());
    return records;
}

Status ForEachCsvRecord(
    std::string_view text,
    const std::function<Status(std::size_t line, std::span<const std::string_view> fields)>& take) {
    std::vector<std::string_view> fields;
    // Any quote at all sends the whole text through the parser. Its records stay alive for the
    // loop, so the views passed to take point into them.
    if (text.find('"') != std::string_view::npos) {
        Result<std::vector<CsvRecord>> records = ParseCsv(text);
        if (!records) return Error{records.error()};
        for (const CsvRecord& record : records.value()) {
            fields.assign(record.fields.begin(), record.fields.end());
            if (Status taken = take(record.line, fields); !taken) return taken;
        }
        return {};
    }
    // Without quotes a record is a line: LF or CR LF ends it, and a blank line is none.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::size_t line = 1;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view record = text.substr(0, end);
        // Only a CR right before an LF is dropped. A CR at the very end, with no LF, stays in the
        // field, just as Finish keeps it.
        if (end != std::string_view::npos && record.ends_with('\r')) record.remove_suffix(1);
        // An empty line is skipped but still counted in line.
        if (!record.empty()) {
            fields.clear();
            // "a,,b" gives "a", "", "b", and a line of one comma gives two empty fields, matching
            // the parser.
            for (std::size_t comma; (comma = record.find(',')) != std::string_view::npos;) {
                fields.push_back(record.substr(0, comma));
                record.remove_prefix(comma + 1);
            }
            fields.push_back(record);
            if (Status taken = take(line, fields); !taken) return taken;
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        ++line;
    }
    return {};
}

std::string CsvField(std::string_view field) {
    // The field a"b is written as "a""b", and " x" is quoted for its leading blank.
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
