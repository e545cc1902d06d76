/*
 * Tests for ReadRtf, which turns RTF text into a Document of paragraphs, each made of formatted
 * runs. PlainText joins the runs' text and writes paragraph ends as newlines. The cases cover
 * code-page and Unicode escapes, skipped destinations, how formatting splits text into runs, and
 * input that is truncated, unbalanced, deeply nested or random.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/rtf/rtf_document.h"

namespace ovrin::rtf {
namespace {

TEST(RtfReaderTest, TextOfSmallDocuments) {
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi Hello world}", "Hello world"},
        {"{\\rtf1 One\\par Two\\par}", "One\nTwo\n"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}Text}", "Text"},
        {"{\\rtf1 caf\\'e9 \\'80 5}", "caf\xC3\xA9 \xE2\x82\xAC 5"},
        {"{\\rtf1 \\u8364?uro \\uc0\\u233 t\\uc2\\u233xyz}",
         "\xE2\x82\xAC"
         "uro \xC3\xA9t\xC3\xA9z"},
        {"{\\rtf1 a{\\*\\unknowndest hidden}b\\unknownword c}", "abc"},
        {"{\\rtf1 braces \\{ \\} and \\\\ slash}", "braces { } and \\ slash"},
        {"{\\rtf1 {\\listtext 1.\\tab}First item\\par{\\pntext\\bullet\\tab}Second}",
         "1.\tFirst item\n\xE2\x80\xA2\tSecond"},
        {"{\\rtf1 Hello {\\b bold", "Hello bold"},  // truncated
        {"plain text, no rtf at all", "plain text, no rtf at all"},
        {"{\\rtf1 \\'zz\\'4", "zz4"},              // broken hex escapes: the rest stays text
        {"{\\rtf1 \\u-3913?x}", "\xEF\x82\xB7x"},  // negative means above 32767
        {"}}}{\\rtf1 ok}", "ok"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRtf(c.rtf).PlainText(), c.text) << c.rtf;
}

TEST(RtfReaderTest, FormattingBecomesRuns) {
    // The runs are "plain " (size 20), "bold ", "both" (bold and italic), "under" (underlined), "
    // big" (size 36) and " back". The single space after a control word is its delimiter, so a
    // double space leaves one. \plain resets every attribute, which puts the size back to 24
    // half-points, not to the 20 set at the start.
    Document document = ReadRtf(
        "{\\rtf1\\fs20 plain {\\b bold {\\i both}}\\ul under\\ulnone\\fs36  big\\plain  back}");
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const std::vector<rtf::Run>& runs = document.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].text, "plain ");
    EXPECT_EQ(runs[0].half_points, 20);
    EXPECT_TRUE(runs[1].bold && !runs[1].italic);
    EXPECT_TRUE(runs[2].bold && runs[2].italic);
    EXPECT_EQ(runs[2].text, "both");
    EXPECT_TRUE(runs[3].underline);
    EXPECT_EQ(runs[4].text, " big");
    EXPECT_EQ(runs[4].half_points, 36);
    EXPECT_FALSE(runs[5].underline || runs[5].bold);
    EXPECT_EQ(runs[5].half_points, 24);
}

TEST(RtfReaderTest, HostileInputNeverCrashes) {
    std::string deep(100000, '{');
    deep += "text";
    // Text nested this far down is dropped instead of being read.
    EXPECT_EQ(ReadRtf(deep).PlainText(), "");  // far deeper than any document: dropped
    // The fixed seed makes every round's input the same on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(7);
    const std::string pieces[] = {"{",           "}",   "\\",   "\\u",       "\\'",
                                  "\\par",       "\\b", "\\*",  "x",         "-12",
                                  "99999999999", " ",   "\\uc", "\\fonttbl", "\xC3"};
    for (int round = 0; round < 2000; ++round) {
        std::string input;
        for (int i = random() % 40; i > 0; --i)
            input += pieces[random() % std::size(pieces)];
        Document document = ReadRtf(input);
        // Whatever the input, including empty input, the document still has at least one
        // paragraph.
        EXPECT_FALSE(document.paragraphs.empty());
    }
}

}  // namespace
}  // namespace ovrin::rtf
