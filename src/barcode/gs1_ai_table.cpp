/*
 * Holds one constant table of GS1 application identifiers with the data each may carry, built by
 * small constexpr helpers, and three lookups the element-string parser uses while splitting a
 * scan. FindAiRule walks the table in order for the first rule whose identifier starts the text;
 * HasPredefinedLength checks a two-digit prefix list; IsGs1Character tests the alphanumeric
 * character set.
 */
#include "gs1_ai_table.h"

#include <algorithm>
#include <array>

namespace ovrin::barcode {

namespace {
// An all-digit rule: digits equals max and alnum is false. Numeric("01", 14, 14, 14) is a
// two-digit identifier with exactly 14 digits, the 14th a check digit.
constexpr AiRule Numeric(std::string_view ai, int min, int max, int check = 0, int ai_length = 0) {
    return {ai,   ai_length ? ai_length : static_cast<int>(ai.size()), min, max, max, false, check,
            false};
}
// digits 0 lets every character be any of the GS1 set. Alnum("421", 12, 3, 4) is a three-digit
// identifier, 4 to 12 characters, the first 3 digits.
constexpr AiRule Alnum(std::string_view ai, int max, int digits = 0, int min = 1,
                       int ai_length = 0) {
    return {ai,   ai_length ? ai_length : static_cast<int>(ai.size()), min, max, digits, true, 0,
            false};
}
// Exactly six digits with the date flag set, so CheckData also tests month and day.
constexpr AiRule Date(std::string_view ai) {
    return {ai, static_cast<int>(ai.size()), 6, 6, 6, false, 0, true};
}
// A four-digit identifier whose last digit (decimal places, a sequence) is free.
constexpr AiRule Measure(std::string_view first_three, int min = 6, int max = 6) {
    // The table stores three digits but the identifier is four long: "3103001250" matches
    // Measure("310") with ai "3103" and six data digits.
    return Numeric(first_three, min, max, 0, 4);
}

// The GS1 application identifiers a receiving desk meets, with their formats.
constexpr AiRule kRules[] = {
    Numeric("00", 18, 18, 18),  // SSCC
    Numeric("01", 14, 14, 14),  // GTIN
    Numeric("02", 14, 14, 14),  // GTIN of the contained trade items
    Numeric("03", 14, 14, 14),
    Alnum("10", 20),  // batch or lot
    Date("11"),       // production date
    Date("12"),       // due date
    Date("13"),       // packaging date
    Date("15"),       // best before
    Date("16"),       // sell by
    Date("17"),       // expiry
    Numeric("20", 2, 2),
    Alnum("21", 20),  // serial number
    Alnum("22", 20),
    Alnum("235", 28),
    Alnum("240", 30),
    Alnum("241", 30),
    Numeric("242", 1, 6),
    Alnum("243", 20),
    Alnum("250", 30),
    Alnum("251", 30),
    {"253", 3, 13, 30, 13, true, 13, false},  // GDTI
    Alnum("254", 20),
    {"255", 3, 13, 25, 25, false, 13, false},  // GCN
    Numeric("30", 1, 8),                       // variable count
    Measure("310"),
    Measure("311"),
    Measure("312"),
    Measure("313"),
    Measure("314"),
    Measure("315"),
    Measure("316"),
    Measure("320"),
    Measure("321"),
    Measure("322"),
    Measure("323"),
    Measure("324"),
    Measure("325"),
    Measure("326"),
    Measure("327"),
    Measure("328"),
    Measure("329"),
    Measure("330"),
    Measure("331"),
    Measure("332"),
    Measure("333"),
    Measure("334"),
    Measure("335"),
    Measure("336"),
    Measure("337"),
    Measure("340"),
    Measure("341"),
    Measure("342"),
    Measure("343"),
    Measure("344"),
    Measure("345"),
    Measure("346"),
    Measure("347"),
    Measure("348"),
    Measure("349"),
    Measure("350"),
    Measure("351"),
    Measure("352"),
    Measure("353"),
    Measure("354"),
    Measure("355"),
    Measure("356"),
    Measure("357"),
    Measure("360"),
    Measure("361"),
    Measure("362"),
    Measure("363"),
    Measure("364"),
    Measure("365"),
    Measure("366"),
    Measure("367"),
    Measure("368"),
    Measure("369"),
    Numeric("37", 1, 8),  // count of trade items
    Measure("390", 1, 15),
    Measure("391", 4, 18),
    Measure("392", 1, 15),
    Measure("393", 4, 18),
    Measure("394", 4, 4),
    Measure("395", 6, 6),
    Alnum("400", 30),  // customer's order number
    Alnum("401", 30),
    Numeric("402", 17, 17, 17),
    Alnum("403", 30),
    Numeric("410", 13, 13, 13),
    Numeric("411", 13, 13, 13),
    Numeric("412", 13, 13, 13),
    Numeric("413", 13, 13, 13),
    Numeric("414", 13, 13, 13),
    Numeric("415", 13, 13, 13),
    Numeric("416", 13, 13, 13),
    Numeric("417", 13, 13, 13),
    Alnum("420", 20),
    Alnum("421", 12, 3, 4),
    Numeric("422", 3, 3),
    Numeric("423", 3, 15),
    Numeric("424", 3, 3),
    Numeric("425", 3, 15),
    Numeric("426", 3, 3),
    Alnum("427", 3),
    Numeric("7001", 13, 13),
    Alnum("7002", 30),
    Numeric("7003", 10, 10),
    Numeric("7004", 1, 4),
    Alnum("7005", 12),
    Date("7006"),
    Numeric("7007", 6, 12),
    Alnum("7008", 3),
    Alnum("7009", 10),
    Alnum("7010", 2),
    Alnum("7020", 20),
    Alnum("7021", 20),
    Alnum("7022", 20),
    Alnum("7023", 30),
    Alnum("703", 30, 3, 4, 4),
    Numeric("8001", 14, 14),
    Alnum("8002", 20),
    Alnum("8003", 30, 14, 14),
    Alnum("8004", 30),
    Numeric("8005", 6, 6),
    Numeric("8006", 18, 18),
    Alnum("8007", 34),
    Numeric("8008", 8, 12),
    Alnum("8010", 30),
    Numeric("8011", 1, 12),
    Alnum("8012", 20),
    Alnum("8013", 25),
    Numeric("8017", 18, 18, 18),
    Numeric("8018", 18, 18, 18),
    Numeric("8019", 1, 10),
    Alnum("8020", 25),
    Numeric("8026", 18, 18),
    Alnum("8110", 70),
    Numeric("8111", 4, 4),
    Alnum("8112", 70),
    Alnum("8200", 70),
    Alnum("90", 30),
    Alnum("91", 90),
    Alnum("92", 90),
    Alnum("93", 90),
    Alnum("94", 90),
    Alnum("95", 90),
    Alnum("96", 90),
    Alnum("97", 90),
    Alnum("98", 90),
    Alnum("99", 90),
};

// The standard's table of element strings with a predefined length, by their first two digits.
constexpr std::array<std::string_view, 22> kPredefined = {
    "00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};
}  // namespace

// Linear, first match in table order. The length test comes first so that the substr below always
// covers a whole identifier: text "310" alone skips the "310" rule, and "310X" fails the digit
// test and the search goes on.
const AiRule* FindAiRule(std::string_view text) {
    for (const AiRule& rule : kRules) {
        if (text.size() < static_cast<std::size_t>(rule.ai_length)) continue;
        if (!text.starts_with(rule.ai)) continue;
        // A free last digit must still be a digit.
        std::string_view whole = text.substr(0, static_cast<std::size_t>(rule.ai_length));
        if (std::all_of(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return &rule;
    }
    return nullptr;
}

// Only the first two characters are compared, so "3103" counts through "31" while "8001" does not;
// anything shorter than two characters is false.
bool HasPredefinedLength(std::string_view ai) {
    return ai.size() >= 2 &&
           std::find(kPredefined.begin(), kPredefined.end(), ai.substr(0, 2)) != kPredefined.end();
}

// Digits, both cases of the Latin letters and the listed punctuation; space and every other byte
// are outside the set.
bool IsGs1Character(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return std::string_view("!\"%&'()*+,-./:;<=>?_").find(c) != std::string_view::npos;
}

}  // namespace ovrin::barcode
