#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string_view>

namespace ovrin::tools {

// A count, a bar and a rate on a terminal, redrawn at most ten times a second however often it
// is told, and always at the end; cleared before a line goes to standard output, so the two
// never mix on one terminal.
class ProgressLine {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // shown: whether to draw at all (standard error is a terminal and --quiet was not given).
    explicit ProgressLine(bool shown, std::FILE* out = stderr, Clock now = nullptr);

    // done of total (0 when not known) things, named by unit ("lines"); fraction, when the total
    // is not known, is how far the work is by another measure (the bytes of a file read), or
    // below 0 when that is not known either.
    void Update(std::size_t done, std::size_t total, std::string_view unit, double fraction = -1);
    void Clear();

  private:
    bool shown_;
    std::FILE* out_;
    Clock now_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace ovrin::tools
