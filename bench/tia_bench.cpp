// What a script pays for `tia check` and `tia info --json` over a folder of archives, against just reading the
// same files with `cat`. At start it writes 1,000 archives of 100 tiles (8-bit 320 x 320 sheets, some 100 KB
// each) into the temp folder and removes them at the end; they stay in the page cache, so every run measures
// the programs, not the disk. Each run starts the program once on all 1,000 files, output to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tiles.h"

extern char** environ;

namespace {

constexpr int Archives = 1000;
constexpr int TilesPerArchive = 100;

std::vector<std::string> Files;

void WriteArchives(const std::filesystem::path& folder) {
    TTerrTiles tiles;
    TBitmap& sheet = tiles.Bitmap();
    sheet.MutableImage().Reset(SheetWidth, TilesPerArchive / TilesPerRow * TileSize, 8);
    TBitmapImage& image = sheet.MutableImage();
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) image.SetPixelValue(x, y, std::uint32_t(x * 7 + y * 13) & 0xFF);
    tiles.SetCount(TilesPerArchive);
    for (int i = 0; i < Archives; ++i) {
        for (std::int32_t t = 0; t < TilesPerArchive; ++t) tiles.SetAttr(t, std::uint8_t(t * 37 + i));
        // Not "A" + std::to_string(i): at -O3 GCC 12 warns (-Wrestrict) that the insert operator+(const char*,
        // string&&) inlines copies 2^63 bytes that may overlap, which no string of a few bytes does; appending
        // to a named string makes the same name without that path.
        std::string name = "A";
        name += std::to_string(i) + ".TIA";
        Files.push_back((folder / name).string());
        tiles.SaveToFile(Files.back());
    }
}

// Runs program with the words and then every archive, its output to /dev/null; its exit status. Adds the
// CPU time the program used to cpuSeconds: on a machine busy with other work that says more than the clock.
int Run(const std::vector<std::string>& words, double* cpuSeconds = nullptr) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    for (const std::string& file : Files) argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (cpuSeconds)
        *cpuSeconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_Program(benchmark::State& state, std::vector<std::string> words) {
    double cpu = 0;
    for (auto _ : state)
        if (Run(words, &cpu) != 0) state.SkipWithError(("failed: " + words[0]).c_str());
    // Seconds per archive, by the clock and in the program's CPU time, beside the time per run of all of them.
    const double archives = double(state.iterations()) * Archives;
    state.counters["per_archive"] =
        benchmark::Counter(archives, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_per_archive"] = cpu / archives;
}

BENCHMARK_CAPTURE(BM_Program, cat, std::vector<std::string>{"/bin/cat"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(BM_Program, tia_check, std::vector<std::string>{TIA_PROGRAM, "check"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(BM_Program, tia_info_json, std::vector<std::string>{TIA_PROGRAM, "info", "--json"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// Prints as usual and keeps each run's time, for the ratios at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0) {
                Times[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
                CpuTimes[run.run_name.function_name] = run.counters.at("cpu_per_archive").value;
            }
    }
    std::map<std::string, double> Times;     // seconds per run of all archives
    std::map<std::string, double> CpuTimes;  // the program's CPU seconds per archive
};

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/tia_bench.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("tia_bench");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    int status = 0;
    try {
        WriteArchives(folder);
        // One read of everything first, so no program pays for bringing the files into the cache.
        if (Run({"/bin/cat"}) != 0) throw std::runtime_error("cat failed");
        benchmark::Initialize(&argc, argv);
        benchmark::AddCustomContext("archives", std::to_string(Archives) + " of " + std::to_string(TilesPerArchive) +
                                                    " tiles, " + std::to_string(std::filesystem::file_size(Files[0])) +
                                                    " bytes each");
        TRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        const auto cat = reporter.Times.find("BM_Program/cat");
        if (cat != reporter.Times.end()) {
            for (const char* name : {"tia_check", "tia_info_json"}) {
                const auto it = reporter.Times.find(std::string("BM_Program/") + name);
                if (it == reporter.Times.end()) continue;
                const double cpu = reporter.CpuTimes[it->first], catCpu = reporter.CpuTimes[cat->first];
                std::printf(
                    "%-14s per archive: %7.1f us by the clock, cat %7.1f us: %5.2f x cat; "
                    "CPU %6.1f us, cat %6.1f us: %5.2f x cat\n",
                    name, it->second / Archives * 1e6, cat->second / Archives * 1e6, it->second / cat->second,
                    cpu * 1e6, catCpu * 1e6, cpu / catCpu);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tia_bench: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
