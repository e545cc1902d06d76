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
    if (!std::filesystem::exists(file, error)) return std::string();
    Result<IniValue> value = ReadIniValue(file, key);
    if (!value) return Error{value.error()};
    return value->value;
}

// The company list keeps one company a line: name, version and path separated by tabs.
std::string Clean(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return text;
}
}  // namespace

Installation Installation::ForUser() {
    const char* root = std::getenv("OVRIN_SAGE_INSTALL");
    if (root && *root) return Installation(root);
    return Installation(AppPaths::FromEnvironment().data / "Sage" / "Accounts");
}

Result<std::string> Installation::LastDataPath() const {
    return OptionalIniValue(SageIni(), "lastdatapath");
}

Status Installation::SetLastDataPath(const std::string& data_path) const {
    std::error_code error;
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

Status Installation::RegisterCompany(const InstalledCompany& company) const {
    Result<std::vector<InstalledCompany>> companies = Companies();
    if (!companies) return Error{companies.error()};
    bool listed = false;
    for (InstalledCompany& known : companies.value()) {
        if (known.path == company.path) {
            known = company;
            listed = true;
        }
    }
    if (!listed) companies->push_back(company);
    std::string text;
    for (const InstalledCompany& known : companies.value()) {
        text += Clean(known.name) + '\t' + Clean(known.data_version) + '\t' + Clean(known.path) +
                "\r\n";
    }
    std::error_code error;
    std::filesystem::create_directories(root_, error);
    return WriteWholeFile(CompanyListFile(), text);
}

Result<std::string> Installation::ProgramVersion() const {
    return OptionalIniValue(VersionFile(), "VERSION");
}

bool Installation::IsInstant() const {
    Result<std::string> variant = OptionalIniValue(VersionFile(), "VARIANT");
    return variant && SameIgnoringCase(variant.value(), "INSTANT");
}

Result<std::string> Installation::EngineVersion() const {
    return OptionalIniValue(EngineVersionFile(), "VERSION");
}

}  // namespace ovrin::sdo
