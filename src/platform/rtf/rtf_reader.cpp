/*
 * Converts RTF text into paragraphs of formatted runs in one pass. Reader::Read walks the
 * characters and keeps a stack of Format values with one entry per open group, so a closing brace
 * restores the formatting that was in force before its group. Backslashes go to ControlWord, which
 * handles control symbols itself and parses control words with their numbers before Apply changes
 * the top Format or adds text. Text appends to the last run of the last paragraph and starts a new
 * run whenever the formatting differs. destination_start_ records that the previous token was an
 * opening brace, which is what makes a group a destination.
 */
#include <cstdint>
#include <cstdlib>

#include "rtf_document.h"

namespace ovrin::rtf {

namespace {
// Groups nested this deep are not pushed; their opening brace instead hides the text of the group
// that is already open.
constexpr int kDeepestGroup = 256;

struct Format {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int half_points = 24;
    bool skip = false;     // inside a destination whose text is not shown
    int unicode_skip = 1;  // characters that stand in for each \u character
};

// Encodes a code point as UTF-8 in one to four bytes: for 0xE9 (233), 233 >> 6 is 3 and 233 & 0x3F
// is 41, which gives 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Windows-1252 bytes 0x80-0x9F differ from Latin-1; the rest map straight to Unicode.
std::uint32_t FromCp1252(unsigned char byte) {
    static constexpr std::uint16_t kHigh[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

// Any other character gives -1, which makes a \' escape with a bad digit drop out.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

class Reader {
  public:
    // The document holds one empty paragraph from the start, so Text and \par can always use
    // paragraphs.back().
    explicit Reader(std::string_view rtf) : rtf_(rtf) { document_.paragraphs.emplace_back(); }

    Document Read() {
        std::vector<Format> stack{Format{}};
        // Plain characters and \' escapes count toward it; braces and control words do not.
        int pending_skip = 0;  // characters still to drop after a \u
        while (at_ < rtf_.size()) {
            char c = rtf_[at_++];
            Format& format = stack.back();
            if (c == '{') {
                if (stack.size() >= kDeepestGroup) {
                    stack.back().skip = true;  // too deep to be a real document: drop the rest
                    continue;
                }
                stack.push_back(format);
                destination_start_ = true;
            } else if (c == '}') {
                // The base Format is never popped, so a stray closing brace still leaves
                // stack.back() valid.
                if (stack.size() > 1) stack.pop_back();
                destination_start_ = false;
            } else if (c == '\\') {
                ControlWord(stack, pending_skip);
            } else if (c == '\r' || c == '\n') {
                continue;  // line breaks in the file mean nothing
            } else {
                destination_start_ = false;
                if (pending_skip > 0) {
                    --pending_skip;
                    continue;
                }
                if (!format.skip) Text(format, std::string(1, c));
            }
        }
        return std::move(document_);
    }

  private:
    // Consecutive text in the same formatting grows one run: "ab" in bold followed by "c" in bold
    // gives the single run "abc", while a following plain "d" starts a second run.
    void Text(const Format& format, const std::string& text) {
        std::vector<Run>& runs = document_.paragraphs.back().runs;
        if (runs.empty() || runs.back().bold != format.bold ||
            runs.back().italic != format.italic || runs.back().underline != format.underline ||
            runs.back().half_points != format.half_points) {
            runs.push_back(
                Run{"", format.bold, format.italic, format.underline, format.half_points});
        }
        runs.back().text += text;
    }

    void ControlWord(std::vector<Format>& stack, int& pending_skip) {
        Format& format = stack.back();
        if (at_ >= rtf_.size()) return;
        char c = rtf_[at_];
        // A control symbol is one non-letter after the backslash, with no number and no delimiter.
        if (!IsLetter(c)) {
            ++at_;
            if (c == '\'') {
                int high = at_ < rtf_.size() ? HexValue(rtf_[at_]) : -1;
                int low = at_ + 1 < rtf_.size() ? HexValue(rtf_[at_ + 1]) : -1;
                // An escape without two hex digits is dropped whole, and the characters after the
                // quote are then read as ordinary text.
                if (high < 0 || low < 0) return;
                at_ += 2;
                if (pending_skip > 0) {
                    --pending_skip;
                    return;
                }
                std::string text;
                // Two digits make one byte: \'e9 gives 14 * 16 + 9 = 233, which lies below the
                // range FromCp1252 remaps and so stands for itself.
                AppendUtf8(text, FromCp1252(static_cast<unsigned char>(high * 16 + low)));
                if (!format.skip) Text(format, text);
            } else if (c == '*') {
                // \* hides the group only when it comes straight after the opening brace.
                if (destination_start_) format.skip = true;  // an optional destination
            } else if (c == '\\' || c == '{' || c == '}') {
                if (!format.skip) Text(format, std::string(1, c));
            } else if (c == '~') {
                if (!format.skip) Text(format, "\xC2\xA0");
            } else if (c == '-' || c == '_') {
                // \- is dropped, and \_ is shown as a plain hyphen.
                if (!format.skip && c == '_') Text(format, "-");
            }
            destination_start_ = false;
            return;
        }
        std::size_t start = at_;
        while (at_ < rtf_.size() && IsLetter(rtf_[at_]))
            ++at_;
        std::string_view word = rtf_.substr(start, at_ - start);
        bool has_number = false;
        long number = 0;
        std::size_t number_start = at_;
        // The number may begin with a minus sign and runs to at most ten characters in all; any
        // digits beyond that are read back as text.
        if (at_ < rtf_.size() && (rtf_[at_] == '-' || (rtf_[at_] >= '0' && rtf_[at_] <= '9'))) {
            ++at_;
            while (at_ < rtf_.size() && rtf_[at_] >= '0' && rtf_[at_] <= '9' &&
                   at_ - number_start < 10) {
                ++at_;
            }
            number = std::strtol(std::string(rtf_.substr(number_start, at_ - number_start)).c_str(),
                                 nullptr, 10);
            has_number = true;
        }
        if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;  // the delimiter belongs to the word
        // The flag is taken before it is cleared, so Apply can tell a destination word at the
        // start of a group from the same word later on.
        bool first_in_group = destination_start_;
        destination_start_ = false;
        Apply(word, has_number, number, format, first_in_group, pending_skip);
    }

    void Apply(std::string_view word, bool has_number, long number, Format& format,
               bool first_in_group, int& pending_skip) {
        // A bare word or any nonzero number turns a switch on, so \b0 turns bold off.
        bool on = !has_number || number != 0;
        if (word == "b") {
            format.bold = on;
        } else if (word == "i") {
            format.italic = on;
        } else if (word == "ul") {
            format.underline = on;
        } else if (word == "ulnone") {
            format.underline = false;
        } else if (word == "fs") {
            if (has_number && number > 0 && number < 2000)
                format.half_points = static_cast<int>(number);
        } else if (word == "plain") {
            bool skip = format.skip;
            int unicode_skip = format.unicode_skip;
            // Only character formatting is reset: skip and unicode_skip describe the group, not
            // the text, so they survive.
            format = Format{};
            format.skip = skip;
            format.unicode_skip = unicode_skip;
        } else if (word == "par" || word == "line") {
            if (!format.skip) document_.paragraphs.emplace_back();
        } else if (word == "tab") {
            if (!format.skip) Text(format, "\t");
        } else if (word == "bullet") {
            if (!format.skip) Text(format, "\xE2\x80\xA2");
        } else if (word == "emdash") {
            if (!format.skip) Text(format, "\xE2\x80\x94");
        } else if (word == "endash") {
            if (!format.skip) Text(format, "\xE2\x80\x93");
        } else if (word == "lquote" || word == "rquote") {
            if (!format.skip) Text(format, word == "lquote" ? "\xE2\x80\x98" : "\xE2\x80\x99");
        } else if (word == "ldblquote" || word == "rdblquote") {
            if (!format.skip) Text(format, word == "ldblquote" ? "\xE2\x80\x9C" : "\xE2\x80\x9D");
        } else if (word == "uc") {
            if (has_number && number >= 0 && number < 10)
                format.unicode_skip = static_cast<int>(number);
        } else if (word == "u") {
            if (!has_number) return;
            long code = number < 0 ? number + 65536 : number;
            if (code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                std::string text;
                AppendUtf8(text, static_cast<std::uint32_t>(code));
                if (!format.skip) Text(format, text);
            }
            pending_skip = format.unicode_skip;
        } else if (first_in_group &&
                   (word == "fonttbl" || word == "colortbl" || word == "stylesheet" ||
                    word == "info" || word == "pict" || word == "header" || word == "footer" ||
                    word == "listtable" || word == "listoverridetable" || word == "generator" ||
                    word == "object" || word == "filetbl" || word == "rsidtbl" ||
                    word == "pntxta" || word == "pntxtb")) {
            // Tables and destinations whose content is not text to show. List numbers and
            // bullets come as \listtext or \pntext groups, which are shown as text.
            format.skip = true;
        }
        // Every other control word (fonts, colours, spacing, page layout) changes nothing here.
    }

    std::string_view rtf_;
    std::size_t at_ = 0;
    bool destination_start_ = false;
    Document document_;
};
}  // namespace

// Runs are joined with no separator, and their formatting is dropped.
std::string Paragraph::Text() const {
    std::string text;
    for (const Run& run : runs)
        text += run.text;
    return text;
}

std::string Document::PlainText() const {
    std::string text;
    // A newline goes between paragraphs but not after the last one, so a Document read from empty
    // input gives "".
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i) text += '\n';
        text += paragraphs[i].Text();
    }
    return text;
}

Document ReadRtf(std::string_view rtf) {
    return Reader(rtf).Read();
}

}  // namespace ovrin::rtf
