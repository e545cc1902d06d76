#pragma once

#include <cstddef>
#include <string_view>

namespace ovrin {

// The position of the first occurrence of needle in haystack at or after from, or npos. Uses
// vector compares of the needle's first and last byte where the processor has them; the result
// is the same as std::string_view::find.
std::size_t FindSubstring(std::string_view haystack, std::string_view needle, std::size_t from);

}  // namespace ovrin
