/*
 * Draws a one-line progress display by rewriting the line in place with a carriage return and an
 * erase-to-end-of-line escape. Update redraws at most once every 100 ms, except for the first draw
 * and the finished one. Clear erases the line only when something is drawn, so other output can
 * come between updates.
 */
#include "terminal_progress.h"

#include <algorithm>
#include <string>
#include <utility>

namespace ovrin::tools {

ProgressLine::ProgressLine(bool shown, std::FILE* out, Clock now)
    : shown_(shown),
      out_(out),
      now_(now ? std::move(now) : Clock([] { return std::chrono::steady_clock::now(); })),
      started_(now_()) {}

void ProgressLine::Update(std::size_t done, std::size_t total, std::string_view unit,
                          double fraction) {
    if (!shown_) return;
    const auto now = now_();
    const bool finished = total > 0 && done >= total;
    // For example, 50 of 100 reported 40 ms after the last draw is skipped, while 100 of 100 is
    // always drawn.
    if (!finished && drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    if (total > 0) fraction = static_cast<double>(done) / static_cast<double>(total);
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const std::string name(unit);
    std::string bar;
    if (fraction >= 0) {
        constexpr std::size_t kWidth = 30;
        // A fraction of 0.5 fills 15 of the 30 cells, and any fraction above 1 is capped at a full
        // bar.
        const auto filled = static_cast<std::size_t>(std::min(fraction, 1.0) * kWidth);
        bar = "[" + std::string(filled, '#') + std::string(kWidth - filled, '-') + "] ";
    }
    const std::string count =
        total > 0 ? std::to_string(done) + "/" + std::to_string(total) : std::to_string(done);
    std::fprintf(out_, "\r%s%s %s  %.0f %s/s\033[K", bar.c_str(), count.c_str(), name.c_str(),
                 seconds > 0 ? static_cast<double>(done) / seconds : 0.0, name.c_str());
    std::fflush(out_);
    drawn_ = true;
}

void ProgressLine::Clear() {
    if (!drawn_) return;
    std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
    drawn_ = false;
}

}  // namespace ovrin::tools
