#pragma once

#include <string_view>

namespace ovrin::barcode {

// What the data after one GS1 application identifier may hold.
struct AiRule {
    std::string_view ai;  // the identifier; for a four-digit one whose last digit is free
                          // (310n, 703s ...), its first three digits
    int ai_length = 2;    // how many digits the identifier itself has
    int min = 1;          // the data's shortest and longest lengths: equal when fixed
    int max = 1;
    int digits = 0;  // the first `digits` characters are digits; the rest may be any of
                     // the GS1 character set (alphanumeric) when alnum, digits otherwise
    bool alnum = false;
    int check_span = 0;  // the first check_span digits end in a mod-10 check digit; 0 for none
    bool date = false;   // the data is a date, YYMMDD (DD 00 for the month's last day)
};

// The rule of the identifier that starts text; nullptr when no identifier of the table does.
const AiRule* FindAiRule(std::string_view text);

// Whether an element of this identifier has a length the standard fixes in advance (by its
// first two digits), so no separator follows it in an element string.
bool HasPredefinedLength(std::string_view ai);

// Whether c belongs to the GS1 character set of alphanumeric data (ISO 646 subset of 82).
bool IsGs1Character(char c);

}  // namespace ovrin::barcode
