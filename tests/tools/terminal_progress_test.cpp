#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal_progress.h"

namespace ovrin::tools {
namespace {

// What a progress line wrote, told done of total once a millisecond.
struct Drawn {
    std::string text;
    std::size_t draws = 0;
};

Drawn Drive(bool shown, std::size_t total, std::size_t steps) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    auto now = std::chrono::steady_clock::time_point{};
    {
        ProgressLine line(shown, out, [&] { return now; });
        for (std::size_t done = 1; done <= steps; ++done) {
            now += std::chrono::milliseconds(1);
            line.Update(done, total, "lines");
        }
    }
    std::fclose(out);
    Drawn drawn{std::string(buffer, size)};
    std::free(buffer);
    for (char c : drawn.text)
        drawn.draws += c == '\r';
    return drawn;
}

TEST(ProgressLineTest, RedrawnAtMostTenTimesASecondAndAlwaysAtTheEnd) {
    // 2,000 lines in two seconds: one draw at the start, one each tenth of a second, the end.
    Drawn drawn = Drive(true, 2000, 2000);
    EXPECT_GE(drawn.draws, 20u);
    EXPECT_LE(drawn.draws, 22u);
    EXPECT_NE(drawn.text.rfind("\r[##############################] 2000/2000 lines  1000 lines/s"),
              std::string::npos)
        << drawn.text.substr(drawn.text.size() - 80);

    // Without a known total: a count, no bar.
    Drawn counted = Drive(true, 0, 250);
    EXPECT_LE(counted.draws, 4u);
    EXPECT_EQ(counted.text.find("] "), std::string::npos);
    EXPECT_NE(counted.text.find("\r201 lines  1000 lines/s"), std::string::npos) << counted.text;

    EXPECT_EQ(Drive(false, 2000, 2000).text, "");
}

}  // namespace
}  // namespace ovrin::tools
