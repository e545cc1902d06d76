/*
 * Rewrites SQL that uses ?N or bare ? placeholders into PostgreSQL's $N form. It scans one
 * character at a time and copies quoted texts, quoted names and -- comments through unchanged, so
 * a ? inside them is not renumbered.
 */
#include "placeholders.h"

namespace ovrin::pg {

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

Result<std::string> DollarPlaceholders(std::string_view sql, int& parameters) {
    std::string out;
    out.reserve(sql.size() + 8);
    parameters = 0;
    // A bare ? takes the number after the previous placeholder, numbered or not: "?3, ?" becomes
    // "$3, $4".
    int next = 1;
    std::size_t i = 0;
    // Copies through the character that closes a quoted text or name (doubled quotes included).
    auto copy_quoted = [&](char quote) -> bool {
        out += sql[i++];
        while (i < sql.size()) {
            char c = sql[i++];
            out += c;
            if (c != quote) continue;
            // A doubled quote is an escaped quote inside the text, so 'it''s' stays one text.
            if (i < sql.size() && sql[i] == quote) {
                out += sql[i++];
                continue;
            }
            return true;
        }
        return false;
    };
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            if (!copy_quoted(c)) return Error{"The SQL text has an unclosed quote"};
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // A comment runs to the newline, which the last branch then copies, or to the end of
            // the text.
            std::size_t end = sql.find('\n', i);
            if (end == std::string_view::npos) end = sql.size();
            out.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '$') {
            // $1 written by hand would be mistaken for one of ours.
            return Error{"The SQL text uses $ where ? placeholders are expected"};
        } else if (c == '?') {
            ++i;
            int number = 0;
            if (i < sql.size() && IsDigit(sql[i])) {
                while (i < sql.size() && IsDigit(sql[i])) {
                    number = number * 10 + (sql[i++] - '0');
                    // Checked after each digit, so the int never overflows.
                    if (number > 65535) return Error{"A placeholder number is too large"};
                }
                if (number == 0) return Error{"Placeholders are numbered from 1"};
            } else {
                number = next;
            }
            next = number + 1;
            // parameters is the highest number, not a count: "?1, ?3" gives 3, and "?1, ?1" gives
            // 1.
            if (number > parameters) parameters = number;
            out += '$';
            out += std::to_string(number);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace ovrin::pg
