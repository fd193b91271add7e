// tia diff, show and merge on 100,000-tile 24-bit archives (320 x 320,000 sheets, 307 MB each), run in-process,
// against reading the same files into fresh memory (and, for merge, writing one of them as tia writes: a new
// file, fsync, rename, fsync of the folder). The archives are made in a temp folder at start and removed at the
// end; they stay in the page cache, so both sides measure memory and the program, not the disk.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>

#include "ratios.h"
#include "streams.h"
#include "tia.h"
#include "tiles.h"

namespace {

constexpr std::int32_t Tiles = 100000;
std::filesystem::path Folder;
std::string Base, Ours, Theirs, Result;

// Base: a pattern sheet without flags; ours flags every 7th tile, theirs others, so the merge takes both.
void WriteArchives() {
    TTerrTiles tiles;
    TBitmapImage& image = tiles.Bitmap().MutableImage();
    image.Reset(SheetWidth, Tiles / TilesPerRow * TileSize, 24);
    for (int y = 0; y < image.Height; ++y) {
        std::uint8_t* row = image.ScanLine(y);
        for (int x = 0; x < SheetWidth * 3; ++x) row[x] = std::uint8_t(x * 7 + y * 13);
    }
    tiles.SetCount(Tiles);
    Base = (Folder / "BASE.TIA").string(), Ours = (Folder / "OURS.TIA").string();
    Theirs = (Folder / "THEIRS.TIA").string(), Result = (Folder / "RESULT.TIA").string();
    tiles.SaveToFile(Base);
    for (std::int32_t t = 0; t < Tiles; t += 7) tiles.SetAttr(t, 1);
    tiles.SaveToFile(Ours);
    for (std::int32_t t = 0; t < Tiles; ++t) tiles.SetAttr(t, t % 7 == 3 ? 2 : 0);
    tiles.SaveToFile(Theirs);
}

// Standard output and error of the commands, thrown away.
struct TNullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
} NullBuffer;
std::ostream Null(&NullBuffer);

int Tia(std::vector<const char*> words) {
    words.insert(words.begin(), "tia");
    return RunTia(int(words.size()), words.data(), Null, Null);
}

// The whole file into memory of its own, as a program that reads it would.
std::unique_ptr<char[]> ReadFresh(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY);
    const auto size = std::size_t(::lseek(file, 0, SEEK_END));
    std::unique_ptr<char[]> bytes(new char[size]);
    std::size_t at = 0;
    for (ssize_t n; at < size && (n = ::pread(file, bytes.get() + at, size - at, off_t(at))) > 0;) at += std::size_t(n);
    ::close(file);
    if (at != size) throw std::runtime_error("short read of " + path);
    benchmark::DoNotOptimize(bytes.get());
    return bytes;
}

void BM_TiaDiff(benchmark::State& state) {
    for (auto _ : state)
        if (Tia({"diff", Ours.c_str(), Theirs.c_str()}) != 1) state.SkipWithError("tia diff failed");
}
void BM_ReadTwo(benchmark::State& state) {
    for (auto _ : state) {
        auto a = ReadFresh(Ours), b = ReadFresh(Theirs);
    }
}
void BM_TiaShow(benchmark::State& state) {
    for (auto _ : state)
        if (Tia({"show", Ours.c_str()}) != 0) state.SkipWithError("tia show failed");
}
void BM_ReadOne(benchmark::State& state) {
    for (auto _ : state) ReadFresh(Ours);
}
// Each merge starts from our archive as it was: copied to the result's name before the clock runs.
void BM_TiaMerge(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(Ours, Result, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        if (Tia({"merge", Base.c_str(), Result.c_str(), Theirs.c_str()}) != 0) state.SkipWithError("tia merge failed");
    }
}
void BM_ReadThreeWriteOne(benchmark::State& state) {
    const auto size = std::size_t(std::filesystem::file_size(Ours));
    for (auto _ : state) {
        auto a = ReadFresh(Base), b = ReadFresh(Result), c = ReadFresh(Theirs);
        TSafeFileWriteStream out(Result);
        out.WriteBuffer(b.get(), size);
        out.Commit();
    }
}

BENCHMARK(BM_TiaDiff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_ReadTwo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_TiaShow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_ReadOne)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_TiaMerge)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_ReadThreeWriteOne)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/team_bench.XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("team_bench");
        return 1;
    }
    Folder = pattern;
    int status = 0;
    try {
        WriteArchives();
        std::filesystem::copy_file(Ours, Result);
        status = RunWithRatios(argc, argv,
                               {{"BM_TiaDiff/min_time:1.000/real_time", "BM_ReadTwo/min_time:1.000/real_time", 1.5},
                                {"BM_TiaShow/min_time:1.000/real_time", "BM_ReadOne/min_time:1.000/real_time", 1.5},
                                {"BM_TiaMerge/min_time:1.000/real_time",
                                 "BM_ReadThreeWriteOne/min_time:1.000/real_time", 1.5}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "team_bench: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
    return status;
}
