// How close loading a large 24-bit BMP comes to just reading the file.
// At start it writes a ~100 MB BMP (bottom-up, and the same pixels top-down) into the temp folder,
// and removes both at the end. The files stay in the page cache, so this measures our work, not the disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitmap.h"

namespace {

// Two BMP files with identical pixel bytes are written to the temp folder, and loading each
// through TBitmap is timed against plain read() calls on the same amount of data. The two paths
// and FileSize are shared globals that main fills before any benchmark runs, and the benchmarks
// only read them. Reading into a reused buffer gives the lower bound, reading into a new buffer
// adds the cost of fresh memory, and the two loads are judged against both.
constexpr int Width = 5792, Height = 5792;  // 24 bits: rows of 17376 bytes, no padding, 100.6 MB of pixels

std::string BottomUpPath, TopDownPath;
std::uint64_t FileSize = 0;

// Appends v lowest byte first, the order BMP headers use, whatever the byte order of the host: 54
// becomes 36 00 00 00 in hex.
void Put32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

void WriteBmp(const std::string& path, bool topDown) {
    // Rows are rounded up to a multiple of 4 bytes, as BMP requires. Here 17376 is already one,
    // but the formula keeps the file valid if Width changes.
    const std::uint32_t stride = (Width * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = stride * Height;
    std::vector<char> head = {'B', 'M'};
    Put32(head, 54 + pixels);
    Put32(head, 0);
    Put32(head, 54);
    // A negative height marks a top-down BMP; -5792 is stored as 0xFFFFE960. The row loop below is
    // the same for both files, so only this field differs.
    for (std::uint32_t v : {40u, std::uint32_t(Width), std::uint32_t(topDown ? -Height : Height)}) Put32(head, v);
    head.insert(head.end(), {1, 0, 24, 0});
    for (std::uint32_t v : {0u, pixels, 2835u, 2835u, 0u, 0u}) Put32(head, v);
    std::ofstream out(path, std::ios::binary);
    out.write(head.data(), std::streamsize(head.size()));
    std::vector<char> row(stride);
    for (int y = 0; y < Height; ++y) {
        for (std::uint32_t i = 0; i < stride; ++i) row[i] = char(i * 7 + std::uint32_t(y) * 13);
        out.write(row.data(), std::streamsize(row.size()));
    }
    if (!out) throw std::runtime_error("cannot write " + path);
    FileSize = 54 + std::uint64_t(pixels);
}

// read() the whole file into buffer.
void ReadAll(const std::string& path, char* buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::uint64_t done = 0;
    // One read() may deliver less than was asked for, so the loop goes on from where it stopped.
    // End of file, an error or a failed open ends it early, and the size test then throws.
    for (ssize_t n; done < FileSize && (n = ::read(fd, buffer + done, FileSize - done)) > 0;) done += std::uint64_t(n);
    ::close(fd);
    if (done != FileSize) throw std::runtime_error("short read");
}

void BM_ReadIntoReusedBuffer(benchmark::State& state) {
    std::vector<char> buffer(FileSize);
    for (auto _ : state) {
        ReadAll(BottomUpPath, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * FileSize));
}

void BM_ReadIntoNewBuffer(benchmark::State& state) {
    for (auto _ : state) {
        // Inside the timed loop on purpose: each pass pays for allocating, zero-filling and
        // freeing the whole buffer as well as for the read.
        std::vector<char> buffer(FileSize);
        ReadAll(BottomUpPath, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * FileSize));
}

// Takes a pointer because the benchmarks are registered before main has set the paths; the string
// is read only when the benchmark runs.
void BM_LoadFromFile(benchmark::State& state, const std::string* path) {
    for (auto _ : state) {
        TBitmap bitmap;
        bitmap.LoadFromFile(*path);
        benchmark::DoNotOptimize(bitmap.Image().Bits.data());
        // Height must come out positive for the top-down file too, although its header holds a
        // negative one.
        if (bitmap.Width() != Width || bitmap.Height() != Height) state.SkipWithError("wrong size");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * FileSize));
}

BENCHMARK(BM_ReadIntoReusedBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ReadIntoNewBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_LoadFromFile, BottomUp, &BottomUpPath)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_LoadFromFile, TopDown, &TopDownPath)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    const auto folder = std::filesystem::temp_directory_path();
    // The process id keeps runs at the same time from overwriting each other's files.
    const std::string stem = "bmp_bench_" + std::to_string(::getpid());
    BottomUpPath = (folder / (stem + ".bmp")).string();
    TopDownPath = (folder / (stem + "_topdown.bmp")).string();
    int status = 0;
    try {
        WriteBmp(BottomUpPath, false);
        WriteBmp(TopDownPath, true);
        benchmark::Initialize(&argc, argv);
        benchmark::AddCustomContext("bmp_file", std::to_string(Width) + " x " + std::to_string(Height) + ", 24 bits, " +
                                                    std::to_string(FileSize) + " bytes");
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bmp_bench: %s\n", e.what());
        status = 1;
    }
    // Outside the try block, so a failed run also cleans up; removing a file that was never
    // written is not an error.
    std::filesystem::remove(BottomUpPath);
    std::filesystem::remove(TopDownPath);
    return status;
}
