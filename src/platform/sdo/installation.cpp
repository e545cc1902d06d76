/*
 * Reads and updates the files of an accounts installation folder. Settings come from INI-style
 * files, where a missing file reads as "". The company list holds lines of name, version and path
 * separated by tabs. RegisterCompany and UnregisterCompany read the whole list, pass it through
 * RewriteList, which matches lines by normalised path, and write it back whole. Lines that name no
 * company are copied over unchanged.
 */
#include "installation.h"

#include <cstdlib>
#include <system_error>

#include "ascii_case.h"
#include "ini_file.h"
#include "platform/base/app_paths.h"
#include "platform/base/whole_file.h"

namespace ovrin::sdo {

namespace {
// A missing file reads as "" rather than as an error.
Result<std::string> OptionalIniValue(const std::filesystem::path& file, const std::string& key) {
    std::error_code error;
    // The error_code form does not throw; a failed check counts as a missing file.
    if (!std::filesystem::exists(file, error)) return std::string();
    Result<IniValue> value = ReadIniValue(file, key);
    if (!value) return Error{value.error()};
    // The found flag is dropped here, so an absent key and an empty value both give "".
    return value->value;
}

// The company list keeps one company a line: name, version and path separated by tabs.
std::string Clean(std::string text) {
    for (char& c : text) {
        // A tab or line break inside a field would split the line or shift its fields, so each
        // becomes a space.
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return text;
}
}  // namespace

Installation Installation::ForUser() {
    const char* root = std::getenv("OVRIN_SAGE_INSTALL");
    // An empty variable counts as unset.
    if (root && *root) return Installation(root);
    return Installation(AppPaths::FromEnvironment().data / "Sage" / "Accounts");
}

Result<std::string> Installation::LastDataPath() const {
    return OptionalIniValue(SageIni(), "lastdatapath");
}

Status Installation::SetLastDataPath(const std::string& data_path) const {
    std::error_code error;
    // A failure to create the folder is ignored here; it shows up when the file is written.
    std::filesystem::create_directories(root_, error);
    return WriteIniValue(SageIni(), "lastdatapath", data_path);
}

Result<std::vector<InstalledCompany>> Installation::Companies() const {
    std::vector<InstalledCompany> companies;
    std::error_code error;
    if (!std::filesystem::exists(CompanyListFile(), error)) return companies;
    Result<std::string> text = ReadWholeFile(CompanyListFile());
    if (!text) return Error{text.error()};
    std::string_view rest = text.value();
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t first = line.find('\t');
        // A line with fewer than two tabs is skipped. The path is everything after the second tab,
        // so "Acme\t28\t/data/acme" gives "Acme", "28" and "/data/acme".
        std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second != std::string_view::npos) {
            companies.push_back({std::string(line.substr(0, first)),
                                 std::string(line.substr(first + 1, second - first - 1)),
                                 std::string(line.substr(second + 1))});
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return companies;
}

namespace {
// A listed path and a given one name the same folder: both made absolute, with no trailing
// separator and no "." or ".." parts.
std::string ComparablePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When absolute fails, the given path is normalised as it is. lexically_normal works on the
    // text alone, so "/data/./x/../acme/" becomes "/data/acme/", and the loop below trims it to
    // "/data/acme"; the size check keeps a lone "/".
    std::string text = (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The path of one line of the list; empty when the line names no company.
std::string_view PathOfLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find('\t');
    std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    // Lines with fewer than two tabs give an empty path, which RewriteList never matches.
    return second == std::string_view::npos ? std::string_view() : line.substr(second + 1);
}

// The list with every line that names path taken out, and replaced by the first of them by
// line when one is given; every other line is kept byte for byte. Counts the lines taken out.
std::size_t RewriteList(std::string_view text, const std::string& path, const std::string& line,
                        std::string& out) {
    const std::string wanted = ComparablePath(path);
    std::size_t removed = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // current keeps its '\n', so a line that is kept is copied with its own ending.
        std::string_view current = text.substr(0, end == std::string_view::npos ? end : end + 1);
        text.remove_prefix(current.size());
        std::string_view listed =
            PathOfLine(current.substr(0, current.size() - (current.back() == '\n' ? 1 : 0)));
        if (!listed.empty() && ComparablePath(std::string(listed)) == wanted) {
            // Only the first matching line is replaced by line; later matches are dropped. With an
            // empty line, every match is dropped.
            if (removed++ == 0) out += line;
            continue;
        }
        out += current;
    }
    // When nothing matched, line is added at the end. An empty line, as UnregisterCompany passes,
    // adds nothing.
    if (removed == 0 && !line.empty()) {
        if (!out.empty() && out.back() != '\n') out += "\r\n";  // a last line left open
        out += line;
    }
    return removed;
}
}  // namespace

std::string Installation::ListedPath(const std::string& path) {
    return ComparablePath(path);
}

Status Installation::RegisterCompany(const InstalledCompany& company) const {
    std::error_code error;
    std::string text;
    if (std::filesystem::exists(CompanyListFile(), error)) {
        Result<std::string> read = ReadWholeFile(CompanyListFile());
        if (!read) return Error{read.error()};
        text = std::move(read.value());
    }
    std::string line = Clean(company.name) + '\t' + Clean(company.data_version) + '\t' +
                       Clean(company.path) + "\r\n";
    std::string out;
    // The count is not needed here: a matching line is replaced where it stands, and otherwise the
    // new line is added.
    RewriteList(text, company.path, line, out);
    std::filesystem::create_directories(root_, error);
    return WriteWholeFile(CompanyListFile(), out);
}

Result<bool> Installation::UnregisterCompany(const std::string& path) const {
    std::error_code error;
    if (!std::filesystem::exists(CompanyListFile(), error)) return false;
    Result<std::string> text = ReadWholeFile(CompanyListFile());
    if (!text) return Error{text.error()};
    std::string out;
    // When no line matched, the file is left as it was.
    if (RewriteList(text.value(), path, "", out) == 0) return false;
    Status written = WriteWholeFile(CompanyListFile(), out);
    if (!written) return Error{written.error()};
    return true;
}

Result<std::string> Installation::ProgramVersion() const {
    return OptionalIniValue(VersionFile(), "VERSION");
}

bool Installation::IsInstant() const {
    Result<std::string> variant = OptionalIniValue(VersionFile(), "VARIANT");
    // A read error counts as not instant, and "instant" matches in any case.
    return variant && SameIgnoringCase(variant.value(), "INSTANT");
}

Result<std::string> Installation::EngineVersion() const {
    return OptionalIniValue(EngineVersionFile(), "VERSION");
}

}  // namespace ovrin::sdo
