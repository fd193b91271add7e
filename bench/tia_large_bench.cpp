// tia on archives of 100,000 tiles (320 x 320,000 sheets: 307 MB at 24 bits, 103 MB at 8) beside the floor a
// user's own tools meet on the same bytes: cat, read() into fresh memory, dd with fsync, cp with fsync. Each
// program runs as its own process, ours and the floor in turn, five times; the medians, their ratio and the
// peak resident memory (from wait4) are printed. The files are made in the folder given (default the temp
// folder), stay in the page cache while they are measured, and are removed at the end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tiles.h"

extern char** environ;

namespace {

constexpr int Tiles = 100000;
constexpr int Runs = 5;

struct TRun {
    double Seconds;
    double PeakMiB;
};

// Runs argv (output to /dev/null), or fn in a child when argv is empty; the time and the peak memory.
TRun Run(const std::vector<std::string>& words, void (*fn)(const std::string&) = nullptr, const std::string& arg = "") {
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (fn) {
        child = fork();
        if (child == 0) {
            fn(arg);
            _exit(0);
        }
    } else {
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", words.empty() ? "(in-process floor)" : words[0].c_str());
        std::exit(1);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), double(usage.ru_maxrss) / 1024.0};
}

// The floor of a reader: the whole file read() into memory of its own, fresh from the system.
void ReadIntoFreshMemory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const auto size = std::size_t(std::filesystem::file_size(path));
    auto* buffer = static_cast<char*>(std::malloc(size));
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n <= 0) _exit(1);
        done += std::size_t(n);
    }
    std::free(buffer);
    ::close(fd);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ours and the floor in turn; prep runs before each (not timed), to put the target back as it was. A
// command that writes (settle) has the output of the run before removed and every dirty page written back
// first, so neither side pays for the other's writeback.
void Compare(const char* what, const std::vector<std::string>& ours, const std::vector<std::string>& floor,
             void (*floorFn)(const std::string&) = nullptr, const std::string& floorArg = "",
             const std::vector<std::string>& prep = {}, const std::vector<std::string>& settle = {}) {
    std::vector<double> a, b, peakA, peakB;
    auto before = [&] {
        if (!prep.empty()) Run(prep);
        if (!settle.empty()) {
            for (const std::string& file : settle) std::filesystem::remove(file);
            ::sync();
        }
    };
    for (int i = 0; i < Runs; ++i) {
        before();
        const TRun x = Run(ours);
        before();
        const TRun y = Run(floor, floorFn, floorArg);
        a.push_back(x.Seconds), b.push_back(y.Seconds), peakA.push_back(x.PeakMiB), peakB.push_back(y.PeakMiB);
    }
    std::printf("| %-44s | %8.1f ms | %8.1f ms | %5.2f | %7.1f MiB | %7.1f MiB |\n", what, Median(a) * 1e3,
                Median(b) * 1e3, Median(a) / Median(b), *std::max_element(peakA.begin(), peakA.end()),
                *std::max_element(peakB.begin(), peakB.end()));
    std::fflush(stdout);
}

void MakeArchive(const std::string& path, int bitCount) {
    TTerrTiles tiles;
    TBitmapImage& image = tiles.Bitmap().MutableImage();
    image.Reset(SheetWidth, Tiles / TilesPerRow * TileSize, bitCount);
    for (int y = 0; y < image.Height; ++y) {
        std::uint8_t* row = image.ScanLine(y);
        for (std::size_t x = 0; x < image.Stride(); ++x) row[x] = std::uint8_t(x * 7 + std::size_t(y) * 13);
    }
    tiles.SetCount(Tiles);
    for (std::int32_t t = 0; t < Tiles; ++t) tiles.SetAttr(t, std::uint8_t(t % 7 == 0 ? 1 : 0));
    tiles.SaveToFile(path);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const std::string tia = TIA_PROGRAM;
    std::printf("| %-44s | %11s | %11s | %5s | %11s | %11s |\n", ("in " + folder.string()).c_str(), "ours", "floor",
                "ratio", "our peak", "floor peak");
    std::printf("|%s|\n", std::string(113, '-').c_str());
    for (const int bits : {24, 8}) {
        const std::string b = std::to_string(bits) + "-bit: ";
        const std::string archive = (folder / ("tia-large-" + std::to_string(bits) + ".tia")).string();
        const std::string copy = archive + ".copy", sheet = archive + ".bmp", out = archive + ".out";
        // In a child of its own: memory this process touched would count in every program's peak it starts.
        if (const pid_t maker = fork(); maker == 0) {
            MakeArchive(archive, bits);
            _exit(0);
        } else {
            int status = 0;
            waitpid(maker, &status, 0);
        }
        // Signature, kind, count field, attribute bytes.
        const std::uint64_t sheetAt = std::strlen(ArchiveSignature) + std::strlen("TTerrTiles") + 4 + Tiles;
        Run({tia, "extract", archive, "-o", sheet});
        Compare((b + "info vs cat").c_str(), {tia, "info", archive}, {"/bin/cat", archive});
        Compare((b + "info vs tia --version (start-up)").c_str(), {tia, "info", archive}, {tia, "--version"});
        Compare((b + "info vs /bin/true (any process)").c_str(), {tia, "info", archive}, {"/bin/true"});
        Compare((b + "check vs read() into fresh memory").c_str(), {tia, "check", archive}, {}, ReadIntoFreshMemory,
                archive);
        Compare((b + "extract to BMP vs dd of the sheet, fsync").c_str(), {tia, "extract", archive, "-o", out},
                {"/bin/dd", "if=" + archive, "of=" + out, "bs=1M", "skip=" + std::to_string(sheetAt),
                 "iflag=skip_bytes", "conv=fsync", "status=none"},
                nullptr, "", {}, {out});
        Compare((b + "flags --set all:pass vs cp, fsync").c_str(), {tia, "flags", archive, "--set", "all:pass"},
                {"/bin/sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", archive, copy}, nullptr, "",
                {tia, "flags", archive, "--clear", "all:pass"}, {copy});
        Compare((b + "pack --force from a BMP vs cp, fsync").c_str(),
                {tia, "pack", "--kind", "terrain", sheet, "-o", out, "--force"},
                {"/bin/sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", archive, copy}, nullptr, "", {}, {out, copy});
        for (const std::string& file : {archive, copy, sheet, out}) std::filesystem::remove(file);
    }
}
