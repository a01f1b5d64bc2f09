// A console reporter that also keeps each benchmark's time per iteration (the least of its
// repetitions), so that a program can print ratios of figures measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Benchsummary {

class TSummaryReporter : public benchmark::ConsoleReporter {
public:
    // With a counter name, times are per unit of that counter (per node, say) where a run
    // sets it; otherwise per iteration.
    explicit TSummaryReporter(std::string perCounter = {}) : FPerCounter(std::move(perCounter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                double units = 1;
                if (auto c = r.counters.find(FPerCounter); !FPerCounter.empty() && c != r.counters.end() && c->second.value > 0)
                    units = c->second.value;
                const double ns = r.real_accumulated_time / static_cast<double>(r.iterations) * 1e9 / units;
                auto [it, added] = Times.emplace(r.benchmark_name(), ns);
                if (!added && ns < it->second) it->second = ns;  // the quietest repetition
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // Nanoseconds per iteration of "name/arg" (or "name/arg/manual_time"), -1 when not run.
    [[nodiscard]] double Time(const std::string& name) const {
        for (const std::string& n : {name, name + "/manual_time"})
            if (auto it = Times.find(n); it != Times.end()) return it->second;
        return -1;
    }
    std::map<std::string, double> Times;

private:
    std::string FPerCounter;
};

// The main of a benchmark program: reads the command line, runs `prepare` (warm-ups,
// registrations), runs the benchmarks the command line selects through a TSummaryReporter, then
// gives that reporter to `summary`, which prints the ratios of the figures just measured.
struct TBenchMain {
    std::string perCounter{};  // see TSummaryReporter
    std::function<void()> prepare{};
    std::function<void(const TSummaryReporter&)> summary{};
};

inline int RunBenchMain(int argc, char** argv, const TBenchMain& main = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (main.prepare) main.prepare();
    TSummaryReporter reporter(main.perCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (main.summary) main.summary(reporter);
    return 0;
}

}  // namespace Benchsummary
