#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ovrin {

// Company texts are UTF-8. Every count of characters in the program goes through these, so a
// text is trimmed and checked by the same rule. A byte that does not start a well-formed
// sequence counts as one character of its own.

// The length in bytes of the character that starts at `at` (1 for a malformed byte).
std::size_t CharacterLength(std::string_view text, std::size_t at);

std::size_t CountCharacters(std::string_view text);

// The text cut after its first `characters` characters.
std::string_view FirstCharacters(std::string_view text, std::size_t characters);

// The text as one line a terminal shows as it is: a run of line breaks, tabs and blanks becomes
// one blank, every other control character (escape, NUL, C1) and every malformed byte is
// written as \xNN, and after most_characters characters the rest is cut, marked by "...". So
// nothing read from outside can move the cursor, change colours or flood the screen.
std::string PrintableLine(std::string_view text, std::size_t most_characters);

// true when the whole text is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace ovrin
