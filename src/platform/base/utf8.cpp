/*
 * Walks UTF-8 text one character at a time by a single rule: WellFormedLength gives the byte
 * length of a well-formed sequence, or 0. CharacterLength, and through it the counting and cutting
 * functions, treat a 0 as a one-byte character. IsValidUtf8 rejects the text at the first 0.
 * PrintableLine uses the same lengths to copy characters, fold runs of white space and escape
 * control and malformed bytes.
 */
#include "utf8.h"

namespace ovrin {

namespace {
bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of a well-formed sequence at `at`, or 0 when the bytes there are malformed.
std::size_t WellFormedLength(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // Leads 0x80 to 0xC1 are continuation bytes or would start overlong two-byte forms, and leads
    // above 0xF4 would pass U+10FFFF, so all of them give 0.
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // Example: E2 82 as the last two bytes needs three, so it gives 0; the reads below therefore
    // stay inside text.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(i))) return 0;
    }
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char second = byte(1);
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second > 0x9F) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second > 0x8F) return 0;
    return length;
}
}  // namespace

std::size_t CharacterLength(std::string_view text, std::size_t at) {
    std::size_t length = WellFormedLength(text, at);
    return length == 0 ? 1 : length;
}

std::string PrintableLine(std::string_view text, std::size_t most_characters) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    std::size_t shown = 0;
    bool blank = false;  // the last thing written is a blank made of white space
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = WellFormedLength(text, at);
        const auto lead = static_cast<unsigned char>(text[at]);
        if (length == 1 && (lead == '\n' || lead == '\r' || lead == '\t' || lead == ' ')) {
            // Only the first blank of a run is written and counted, so "a \n\t b" becomes "a b".
            if (!blank) {
                if (shown == most_characters) return line + "...";
                line += ' ';
                ++shown;
            }
            blank = true;
            ++at;
            continue;
        }
        blank = false;
        // The cut is tested before anything more is written, so a text of exactly most_characters
        // characters gets no "..." mark.
        if (shown == most_characters) return line + "...";
        // C1 controls U+0080 to U+009F are encoded as C2 80 to C2 9F, so lead C2 with a second
        // byte below A0 is one of them.
        const bool c1 =
            length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F)) || c1) {
            // A malformed byte is escaped alone, and the walk goes on at the next byte. A control
            // of two bytes is escaped byte by byte, as in \xC2\x85, but counts as one character.
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bytes; ++i) {
                const auto byte = static_cast<unsigned char>(text[at + i]);
                line += "\\x";
                line += kHex[byte >> 4];
                line += kHex[byte & 0xF];
            }
            at += bytes;
        } else {
            line.append(text, at, length);
            at += length;
        }
        ++shown;
    }
    return line;
}

std::size_t CountCharacters(std::string_view text) {
    std::size_t characters = 0;
    // Each step moves at least one byte, so the loop ends; "a\xFFb" counts 3.
    for (std::size_t at = 0; at < text.size(); at += CharacterLength(text, at))
        ++characters;
    return characters;
}

std::string_view FirstCharacters(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    // When text runs out first the whole text is returned; a cut never splits a well-formed
    // sequence.
    for (; at < text.size() && characters > 0; --characters)
        at += CharacterLength(text, at);
    return text.substr(0, at);
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = WellFormedLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace ovrin
