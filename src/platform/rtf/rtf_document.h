#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ovrin::rtf {

// A stretch of text in one format.
struct Run {
    std::string text;  // UTF-8
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int half_points = 24;  // font size in half points, as RTF counts it (24 = 12 pt)
};

struct Paragraph {
    std::vector<Run> runs;
    std::string Text() const;
};

struct Document {
    std::vector<Paragraph> paragraphs;
    std::string PlainText() const;  // paragraphs joined with "\n"
};

// Reads the RTF the program's documents use: paragraphs, bold, italic, underline, font size,
// list numbers and bullets as text, \u unicode and \' hex (Windows-1252) escapes. Unknown control
// words and destinations are skipped. Malformed or truncated input gives what text it has; it
// never fails.
Document ReadRtf(std::string_view rtf);

}  // namespace ovrin::rtf
