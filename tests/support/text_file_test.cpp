/*
 * Checks that WriteTextFile and ReadTextFile return any bytes unchanged, that replacing a file
 * leaves nothing else beside it, and how FileExists, ReadTextFile and WriteTextFile treat missing
 * files and folders.
 */
#include "support/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/temp_home.h"

namespace ovrin {
namespace {

TEST(TextFileTest, WrittenTextReadsBackByteForByte) {
    ovrin::testing::TempHome home;
    const std::string path = (home / "K17tagCac.dta").string();
    // The cases hold CRLF and lone CR line ends, a caret, non-ASCII bytes and an embedded NUL, so
    // any line-end or encoding change shows as a mismatch. The explicit length keeps the NUL and
    // the bytes after it.
    const std::string cases[] = {
        "",
        "-",
        "-\r\nABC100 - Widget, blue\r\nABC200 - ?\r\nZ9 - Spare part",
        "-\r\nA^B - caret ^ inside\r\n",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA6 \xFF\xFE raw bytes",
        std::string("nul\0inside\n\rlone CR LF", 23),
    };
    for (const std::string& text : cases) {
        ASSERT_TRUE(WriteTextFile(path, text).ok());
        Result<std::string> read = ReadTextFile(path);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value(), text);
    }
    // Replacing leaves no temporary file beside the real one.
    std::size_t files = 0;
    // The loop above wrote the same path six times, so any count above one is a file left behind.
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(TextFileTest, MissingFilesAndFoldersAreToldApart) {
    ovrin::testing::TempHome home;
    EXPECT_FALSE(FileExists((home / "absent.txt").string()));
    // The home folder exists, but it is not a file, so FileExists must report false for it.
    EXPECT_FALSE(FileExists(home.path().string()));
    EXPECT_FALSE(ReadTextFile((home / "absent.txt").string()).ok());
    // Writing does not create missing parent folders.
    EXPECT_FALSE(WriteTextFile((home / "no/such/folder/file.txt").string(), "x").ok());
    ASSERT_TRUE(WriteTextFile((home / "present.txt").string(), "").ok());
    EXPECT_TRUE(FileExists((home / "present.txt").string()));
}

}  // namespace
}  // namespace ovrin
