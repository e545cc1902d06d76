#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ovrin::bench {

// Prints Google Benchmark's usual table, remembers every figure, and afterwards prints each
// comparison a benchmark program asks for: a measurement against its reference from the same run.
class ComparingReporter : public benchmark::ConsoleReporter {
  public:
    struct Comparison {
        std::string label;
        std::string measured;   // benchmark name (an aggregate such as ..._median, or a plain run)
        std::string reference;  // the same for the reference
        double goal;            // the ratio it should stay under
    };

    explicit ComparingReporter(std::vector<Comparison> comparisons)
        : comparisons_(std::move(comparisons)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Milliseconds per iteration.
            times_[run.benchmark_name()] =
                run.GetAdjustedRealTime() *
                benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const Comparison& c : comparisons_) {
            auto measured = times_.find(c.measured);
            auto reference = times_.find(c.reference);
            if (measured == times_.end() || reference == times_.end()) {
                std::printf("%-58s (not measured in this run)\n", c.label.c_str());
                continue;
            }
            double ratio = measured->second / reference->second;
            std::printf("%-58s %10.3f ms vs %10.3f ms  ratio %.2f  (goal <= %.2f) %s\n",
                        c.label.c_str(), measured->second, reference->second, ratio, c.goal,
                        ratio <= c.goal ? "met" : "NOT MET");
        }
    }

    double Milliseconds(const std::string& name) const {
        auto found = times_.find(name);
        return found == times_.end() ? -1 : found->second;
    }

  private:
    std::vector<Comparison> comparisons_;
    std::map<std::string, double> times_;
};

}  // namespace ovrin::bench
