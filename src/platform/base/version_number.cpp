/*
 * Reads dotted version numbers from the start of a text, compares them and writes them back as
 * text. LeadingVersion does all the parsing, bounding each number to nine digits and the list to
 * eight numbers. ParseVersion accepts only when that parse used the whole text.
 */
#include "version_number.h"

#include <algorithm>

namespace ovrin {

namespace {
// Beyond these a text is not a version: no number overflows and no hostile text builds a long
// list.
constexpr std::size_t kLongestNumber = 9;
// Nine decimal digits reach at most 999999999, which fits in a 32-bit int, so value cannot
// overflow.
constexpr std::size_t kMostNumbers = 8;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::optional<VersionNumbers> LeadingVersion(std::string_view text, std::size_t* used) {
    VersionNumbers numbers;
    std::size_t at = 0;
    std::size_t end_of_version = 0;
    while (at < text.size() && IsDigit(text[at])) {
        std::size_t start = at;
        int value = 0;
        while (at < text.size() && IsDigit(text[at])) {
            // This is checked before a digit is added, so a tenth digit rejects the whole text
            // rather than ending the number.
            if (at - start == kLongestNumber) return std::nullopt;
            value = value * 10 + (text[at] - '0');
            ++at;
        }
        if (numbers.size() == kMostNumbers) return std::nullopt;
        numbers.push_back(value);
        end_of_version = at;
        // A dot is taken only when a digit follows it: "1.5." stops after the 5 with used at 3,
        // and "1..2" stops after the 1.
        if (at + 1 < text.size() && text[at] == '.' && IsDigit(text[at + 1])) {
            ++at;
        } else {
            break;
        }
    }
    if (numbers.empty()) return std::nullopt;
    if (used) *used = end_of_version;
    return numbers;
}

std::optional<VersionNumbers> ParseVersion(std::string_view text) {
    std::size_t used = 0;
    std::optional<VersionNumbers> version = LeadingVersion(text, &used);
    if (!version || used != text.size()) return std::nullopt;
    return version;
}

int CompareVersions(const VersionNumbers& a, const VersionNumbers& b) {
    std::size_t parts = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < parts; ++i) {
        int left = i < a.size() ? a[i] : 0;
        int right = i < b.size() ? b[i] : 0;
        if (left != right) return left < right ? -1 : 1;
    }
    return 0;
}

std::string VersionText(const VersionNumbers& version) {
    std::string text;
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (i) text += '.';
        // Leading zeros are lost in parsing, so "01.2" is written back as "1.2".
        text += std::to_string(version[i]);
    }
    return text;
}

}  // namespace ovrin
