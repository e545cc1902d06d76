/*
 * Reads and rewrites single key=value lines of an INI-style text without looking at sections. Both
 * functions walk the text line by line and match with ValueStart, which looks for the key at the
 * start of a line after leading blanks. Reading returns the first match. Writing replaces the
 * first match in place, or adds a line at the end, then writes the whole text back.
 */
#include "ini_file.h"

#include <system_error>

#include "ascii_case.h"
#include "platform/base/whole_file.h"

namespace ovrin::sdo {

namespace {
// Where the value of key's line starts in line, or npos.
std::size_t ValueStart(std::string_view line, const std::string& key) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::string_view::npos;
    line.remove_prefix(start);
    // The key must be followed at once by '=', so "key =v" does not match. The size check keeps
    // line[key.size()] in range. With key "VERSION" and line "  version=5", start is 2 and the
    // result is 2+7+1=10, which points at "5".
    if (line.size() <= key.size() || line[key.size()] != '=') return std::string_view::npos;
    if (!SameIgnoringCase(line.substr(0, key.size()), key)) return std::string_view::npos;
    return start + key.size() + 1;
}

std::string_view WithoutLineEnd(std::string_view line) {
    // Both '\r' and '\n' are stripped, so CRLF files give values without a trailing '\r'.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}
}  // namespace

Result<IniValue> ReadIniValue(const std::filesystem::path& file, const std::string& key) {
    Result<std::string> text = ReadWholeFile(file);
    if (!text) return Error{text.error()};
    std::string_view rest = text.value();
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = WithoutLineEnd(rest.substr(0, end));
        std::size_t start = ValueStart(line, key);
        // The value is kept exactly as written after '=', blanks included.
        if (start != std::string_view::npos) return IniValue{true, std::string(line.substr(start))};
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return IniValue{};
}

Status WriteIniValue(const std::filesystem::path& file, const std::string& key,
                     const std::string& value) {
    std::string text;
    std::error_code error;
    // A file that does not exist, or whose existence cannot be checked, starts from empty text.
    if (std::filesystem::exists(file, error)) {
        Result<std::string> old = ReadWholeFile(file);
        if (!old) return Error{old.error()};
        text = std::move(old.value());
    }
    std::string line = key + "=" + value;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::size_t stop = end == std::string::npos ? text.size() : end;
        std::string_view current = WithoutLineEnd(std::string_view(text).substr(at, stop - at));
        if (ValueStart(current, key) != std::string_view::npos) {
            // Only the line's text is replaced, so its old ending stays. The key is written in the
            // caller's case.
            text.replace(at, current.size(), line);
            return WriteWholeFile(file, text);
        }
        at = stop + 1;
    }
    // A last line without a line break gets "\r\n" first, so the new line does not join it.
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += line + "\r\n";
    return WriteWholeFile(file, text);
}

}  // namespace ovrin::sdo
