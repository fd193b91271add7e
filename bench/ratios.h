#pragma once
// Runs the registered benchmarks and then prints, from that same run, each ratio of our time to the
// alternative's next to its goal. Unless told otherwise on the command line, each benchmark runs five times,
// the repetitions of all of them shuffled together, and the ratios are of the medians: a contender that
// happened to run while the shared machine was busy, or its memory was laid out better, moves a ratio less.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct TRatio {
    std::string Ours, Theirs;  // benchmark names as reported
    double Goal;               // at most; 0 for a ratio shown for reference only
};

class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations <= 0) continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            if (run.run_type == Run::RT_Iteration)
                Seconds[run.benchmark_name()] = seconds;
            else if (run.aggregate_name == "median")
                Seconds[run.run_name.str()] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Seconds;
};

// Returns 0 when every ratio could be computed (whether or not it met its goal).
inline int RunWithRatios(int argc, char** argv, const std::vector<TRatio>& ratios) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (char* arg : args) repetitionsGiven |= std::string(arg).starts_with("--benchmark_repetitions");
    static char repetitions[] = "--benchmark_repetitions=5", shuffled[] = "--benchmark_enable_random_interleaving=true",
                aggregates[] = "--benchmark_display_aggregates_only=true";
    if (!repetitionsGiven) args.insert(args.begin() + 1, {repetitions, shuffled, aggregates});
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-56s %-42s %8s %6s\n", "ours", "against", "ratio", "goal");
    int missing = 0;
    for (const TRatio& r : ratios) {
        const auto ours = reporter.Seconds.find(r.Ours), theirs = reporter.Seconds.find(r.Theirs);
        if (ours == reporter.Seconds.end() || theirs == reporter.Seconds.end()) {
            ++missing;
            continue;
        }
        const double ratio = ours->second / theirs->second;
        if (r.Goal > 0)
            std::printf("%-56s %-42s %8.2f %6.2f %s\n", r.Ours.c_str(), r.Theirs.c_str(), ratio, r.Goal,
                        ratio <= r.Goal ? "met" : "MISSED");
        else
            std::printf("%-56s %-42s %8.2f %6s\n", r.Ours.c_str(), r.Theirs.c_str(), ratio, "-");
    }
    return missing ? 1 : 0;
}
