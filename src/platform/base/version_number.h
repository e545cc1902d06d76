#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrin {

// A program version as its numbers, most significant first: "1.4.12" is {1, 4, 12}.
using VersionNumbers = std::vector<int>;

// The version at the start of text: numbers separated by single dots ("1.5.3 beta" gives 1.5.3,
// a dot that no number follows is left over). nullopt when text does not start with a digit, or
// a number or the count of numbers is too large for a version. used, when given, receives the
// count of characters read.
std::optional<VersionNumbers> LeadingVersion(std::string_view text, std::size_t* used = nullptr);

// A text that is a version and nothing else.
std::optional<VersionNumbers> ParseVersion(std::string_view text);

// Compares the numbers one by one, a missing number counting as zero, so 1.4.12.0 equals 1.4.12
// and 1.4.12.1 is newer. Negative, zero or positive, as a is older, equal or newer than b.
int CompareVersions(const VersionNumbers& a, const VersionNumbers& b);

// The numbers written in plain decimal with dots between them: {1, 4, 12} gives "1.4.12".
std::string VersionText(const VersionNumbers& version);

}  // namespace ovrin
