/*
 * Turns a scanned GS1 element string into a Gs1Reading. ParseElementString confirms the scan looks
 * like one, strips a symbology identifier, turns configured separator texts into FNC1, then walks
 * the text: FindAiRule names each element, its end comes from the predefined-length list or the
 * next FNC1, and CheckData tests the data against its rule. A repeated identifier is accepted only
 * with equal data. Interpret then lifts the GTIN, count, lot and expiry into named fields;
 * Gs1DateIso separately writes a YYMMDD date as YYYY-MM-DD.
 */
#include "gs1_element_string.h"

#include <algorithm>
#include <cstdio>

#include "gs1_ai_table.h"
#include "platform/sdo/gtin.h"

namespace ovrin::barcode {

namespace {
// Each identifier is three characters, which IdentifierLength relies on when it returns 3.
constexpr std::string_view kGs1Identifiers[] = {"]C1", "]e0", "]d2", "]Q3"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// No digit check: callers pass text already known to be digits, and only two-character pieces.
int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// month must be 1 to 12 or kDays is read out of range; both callers test the month first. The
// Gregorian rule makes 2000 a leap year.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The symbology identifier's length at the start of scan, 0 when it starts with none of GS1's.
std::size_t IdentifierLength(std::string_view scan) {
    for (std::string_view id : kGs1Identifiers) {
        if (scan.starts_with(id)) return 3;
    }
    return 0;
}

// scan with every separator text turned into FNC1.
std::string WithSeparators(std::string_view scan, const Gs1Options& options) {
    // Each occurrence becomes one FNC1 and the search resumes just after it. Empty texts are
    // skipped, since find of an empty string matches at every position.
    std::string text(scan);
    for (const std::string& separator : options.separators) {
        if (separator.empty()) continue;
        for (std::size_t at = text.find(separator); at != std::string::npos;
             at = text.find(separator, at + 1))
            text.replace(at, separator.size(), 1, kGroupSeparator);
    }
    return text;
}

std::string Named(std::string_view ai) {
    return "(" + std::string(ai) + ")";
}

// The tests run in order (length, characters, check digit, date) and the first failure is
// returned. Example: 13 digits under (01) gives "(01) needs 14 characters, it has 13".
Status CheckData(const AiRule& rule, std::string_view ai, std::string_view data) {
    const std::string name = Named(ai);
    const auto length = static_cast<int>(data.size());
    if (length < rule.min || length > rule.max) {
        std::string wanted = rule.min == rule.max
                                 ? std::to_string(rule.min)
                                 : std::to_string(rule.min) + " to " + std::to_string(rule.max);
        return Error{name + " needs " + wanted + " characters, it has " + std::to_string(length)};
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        bool digit_place = static_cast<int>(i) < rule.digits || !rule.alnum;
        if (digit_place && !IsDigit(data[i]))
            return Error{name + " holds a character that is not a digit"};
        if (!IsGs1Character(data[i])) {
            return Error{name + " holds a character outside the GS1 character set"};
        }
    }
    if (rule.check_span > 0) {
        // Every row that sets a check span has a minimum length at least that long, so after the
        // length test these digits exist. The check digit is computed from all but the last and
        // compared with it.
        std::string_view digits = data.substr(0, static_cast<std::size_t>(rule.check_span));
        char expected = sdo::GtinCheckDigit(digits.substr(0, digits.size() - 1));
        if (digits.back() != expected) {
            return Error{name + " " + std::string(data) + " has the check digit " + digits.back() +
                         ", it should be " + expected};
        }
    }
    // Six digits are already ensured by the length and digit tests. Day 00 passes because only a
    // day past the month's end is rejected: "240230" fails (February 2024 has 29 days), "240229"
    // passes.
    if (rule.date) {
        int month = Number(data.substr(2, 2));
        int day = Number(data.substr(4, 2));
        // Any year will do for the days of a month but February's: a leap one allows the 29th.
        int year = 2000 + Number(data.substr(0, 2));
        if (month < 1 || month > 12 || day > DaysInMonth(year, month)) {
            return Error{name + " " + std::string(data) + " is not a date (YYMMDD)"};
        }
    }
    return {};
}

// (01) and (02) are refused together; the count takes (37) over (30) and the expiry (17) over
// (15). Counts are at most 8 digits, so stoll cannot overflow.
Status Interpret(Gs1Reading& reading) {
    auto gtin = reading.Data("01");
    auto content = reading.Data("02");
    if (gtin && content) return Error{"(01) and (02) cannot be in one element string"};
    if (gtin || content) reading.gtin = std::string(gtin ? *gtin : *content);
    auto count = reading.Data("37");
    if (!count) count = reading.Data("30");
    if (count) reading.count = std::stoll(std::string(*count));
    if (auto lot = reading.Data("10")) reading.lot = std::string(*lot);
    auto expiry = reading.Data("17");
    if (!expiry) expiry = reading.Data("15");
    if (expiry) reading.expiry = std::string(*expiry);
    return {};
}
}  // namespace

// Linear and first match; the parser stores each identifier once, so there is only one.
std::optional<std::string_view> Gs1Reading::Data(std::string_view ai) const {
    for (const Gs1Element& element : elements)
        if (element.ai == ai) return element.data;
    return std::nullopt;
}

// A case-sensitive prefix test: a symbology identifier, a raw FNC1, or any non-empty separator
// text.
bool IsElementString(std::string_view scan, const Gs1Options& options) {
    if (IdentifierLength(scan) > 0) return true;
    if (!scan.empty() && scan.front() == kGroupSeparator) return true;
    return std::any_of(options.separators.begin(), options.separators.end(),
                       [&](const std::string& s) { return !s.empty() && scan.starts_with(s); });
}

Result<Gs1Reading> ParseElementString(std::string_view scan, const Gs1Options& options) {
    if (!IsElementString(scan, options)) return Error{"it is not a GS1 element string"};
    // The symbology identifier is cut off before separator texts are replaced, so its characters
    // are never taken for a separator.
    std::string text = WithSeparators(scan.substr(IdentifierLength(scan)), options);
    Gs1Reading reading;
    std::size_t at = 0;
    while (at < text.size()) {
        // FNC1 ends the element before it; one at the start, or doubled, stands for nothing.
        if (text[at] == kGroupSeparator) {
            ++at;
            continue;
        }
        std::string_view rest = std::string_view(text).substr(at);
        const AiRule* rule = FindAiRule(rest);
        if (!rule) {
            // The reported position counts characters of the text after the identifier was removed
            // and separators were replaced, not of the raw scan.
            std::string shown(rest.substr(0, std::min<std::size_t>(rest.size(), 4)));
            return Error{"no application identifier starts \"" + shown + "\" (character " +
                         std::to_string(at + 1) + ")"};
        }
        auto ai_length = static_cast<std::size_t>(rule->ai_length);
        std::string ai(rest.substr(0, ai_length));
        std::size_t data_start = at + ai_length;
        std::size_t data_end = 0;
        // A predefined-length element takes up to its maximum and stops early at an FNC1, where
        // CheckData then rejects it if too short. Example: "0109501101530003172501" gives (01) 14
        // digits, then (17) "2501" is cut by the end of the text and fails the length test.
        if (HasPredefinedLength(ai)) {
            data_end = std::min(text.size(), data_start + static_cast<std::size_t>(rule->max));
            std::size_t separator = text.find(kGroupSeparator, data_start);
            if (separator != std::string::npos && separator < data_end) data_end = separator;
        } else {
            // find returns npos when no FNC1 follows, and min turns that into the end of the text.
            data_end = std::min(text.find(kGroupSeparator, data_start), text.size());
        }
        std::string data = text.substr(data_start, data_end - data_start);
        if (Status checked = CheckData(*rule, ai, data); !checked) return Error{checked.error()};
        if (auto earlier = reading.Data(ai)) {
            if (*earlier != data) return Error{Named(ai) + " is given twice, differently"};
        } else {
            reading.elements.push_back({ai, data});
        }
        // When data_end sits on an FNC1, the next pass skips it.
        at = data_end;
    }
    // A scan holding only an identifier or separators yields no element.
    if (reading.elements.empty()) return Error{"the element string holds no element"};
    if (Status interpreted = Interpret(reading); !interpreted) return Error{interpreted.error()};
    return reading;
}

// The century follows this_year: for 2024, yy 75 (difference 51) gives 1975 and yy 74 (difference
// 50) gives 2074; for 2095, yy 45 (difference -50) gives 2145. Any text that is not six digits,
// and any month outside 1 to 12, gives "".
std::string Gs1DateIso(std::string_view yymmdd, int this_year) {
    if (yymmdd.size() != 6 || !std::all_of(yymmdd.begin(), yymmdd.end(), IsDigit)) return {};
    int yy = Number(yymmdd.substr(0, 2));
    int century = this_year / 100 * 100;
    int difference = yy - this_year % 100;
    if (difference >= 51) century -= 100;
    if (difference <= -50) century += 100;
    int year = century + yy;
    int month = Number(yymmdd.substr(2, 2));
    int day = Number(yymmdd.substr(4, 2));
    if (month < 1 || month > 12) return {};
    // Day 00 becomes the month's last day, in the chosen year, so 240200 is 2024-02-29.
    if (day == 0) day = DaysInMonth(year, month);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

}  // namespace ovrin::barcode
