#pragma once
// Runs the registered benchmarks and then prints, from that same run, each ratio of our time to the
// alternative's next to its goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct TRatio {
    std::string Ours, Theirs;  // benchmark names as reported
    double Goal;               // at most
};

class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.iterations > 0) Seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Seconds;
};

// Returns 0 when every ratio could be computed (whether or not it met its goal).
inline int RunWithRatios(int argc, char** argv, const std::vector<TRatio>& ratios) {
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-44s %-42s %8s %6s\n", "ours", "against", "ratio", "goal");
    int missing = 0;
    for (const TRatio& r : ratios) {
        const auto ours = reporter.Seconds.find(r.Ours), theirs = reporter.Seconds.find(r.Theirs);
        if (ours == reporter.Seconds.end() || theirs == reporter.Seconds.end()) {
            ++missing;
            continue;
        }
        const double ratio = ours->second / theirs->second;
        std::printf("%-44s %-42s %8.2f %6.2f %s\n", r.Ours.c_str(), r.Theirs.c_str(), ratio, r.Goal,
                    ratio <= r.Goal ? "met" : "MISSED");
    }
    return missing ? 1 : 0;
}
