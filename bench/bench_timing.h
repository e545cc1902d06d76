#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace ovrin::bench {

// Timing for the benchmarks that drive a window by hand rather than through Google Benchmark.
using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace ovrin::bench
