// Loading an archive of 10,000 tiles (a 320 x 32,000 sheet) next to a plain read() of the file into fresh
// memory, and loading the same sheet as a BMP next to QImage; then the peak memory of a load and of an
// import over the sheet's pixel bytes. The files are written to the temp folder first and removed at the
// end; they stay in the page cache, so this measures our work, not the disk.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <QImage>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>

#include "bitmap.h"
#include "ratios.h"
#include "tiles.h"

// ---- live bytes through operator new, to find a peak ----

namespace {
// Replacement operator new and delete keep a running total of live bytes and its highest value,
// while the rest times loads of generated sheets and then measures their peak memory. MakeFiles
// must run first, since both the benchmarks and the peak measurements look up their paths and
// sizes in Files. RunWithRatios does the timing and prints the ratios, after which PeakOver
// repeats a load and an import for each depth. The files can go only after that, as these last
// passes read them again.
std::atomic<std::size_t> Live{0}, Peak{0};
// Room in front of each block for its size. Using the strictest ordinary alignment keeps the
// address handed out as well aligned as the one malloc returned.
constexpr std::size_t Header = alignof(std::max_align_t);
}  // namespace

// A request for 100 bytes takes 100 + Header from malloc but adds only 100 to Live. The default
// array forms call this one, so arrays are counted too; memory taken directly from malloc is not.
void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + Header));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t now = Live += size;
    // Raises Peak to now unless it is already as high. A failed exchange reloads peak, so if
    // another thread has stored a larger value meanwhile, the loop ends without lowering it.
    for (std::size_t peak = Peak.load(); now > peak && !Peak.compare_exchange_weak(peak, now);) {
    }
    return block + Header;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    // Steps back to the start of the malloc block, where the size was stored; free needs that
    // address, not p.
    auto* block = static_cast<unsigned char*>(p) - Header;
    Live -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int Rows = 1000, Height = Rows * 32;  // 10,000 tiles

struct TFiles {
    std::string Bmp, Archive;
    std::uint64_t ArchiveSize = 0, PixelBytes = 0;
};
// Looking up a depth that MakeFiles did not make would silently add an entry with empty paths, so
// the depths registered below must be among 8, 24 and 32.
std::map<int, TFiles> Files;  // by bits per pixel

void MakeFiles(const std::string& stem) {
    for (int bits : {8, 24, 32}) {
        TBitmap sheet(SheetWidth, Height, bits);
        // Seeded with the depth, so every run produces the same sheet.
        std::mt19937 random{unsigned(bits)};
        for (auto& byte : sheet.MutableImage().Bits) byte = std::uint8_t(random());
        for (auto& entry : sheet.MutableImage().Colors)
            entry = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 0};
        TFiles& f = Files[bits];
        f.Bmp = stem + "_" + std::to_string(bits) + ".bmp";
        f.Archive = stem + "_" + std::to_string(bits) + ".tia";
        sheet.SaveToFile(f.Bmp);
        TTerrTiles tiles;
        // The archive is built from the saved BMP, so both files hold the same sheet and their
        // load times can be compared.
        tiles.ImportBitmap(f.Bmp);
        tiles.SaveToFile(f.Archive);
        f.ArchiveSize = std::filesystem::file_size(f.Archive);
        f.PixelBytes = sheet.Image().Bits.size();
    }
}

void BM_ReadIntoFreshMemory(benchmark::State& state) {
    const TFiles& f = Files[int(state.range(0))];
    for (auto _ : state) {
        // new char[] leaves the memory uninitialised, where a vector would clear it first and make
        // the yardstick slower.
        std::unique_ptr<char[]> buffer(new char[f.ArchiveSize]);
        const int fd = ::open(f.Archive.c_str(), O_RDONLY);
        std::uint64_t done = 0;
        for (ssize_t n; done < f.ArchiveSize && (n = ::read(fd, buffer.get() + done, f.ArchiveSize - done)) > 0;)
            done += std::uint64_t(n);
        ::close(fd);
        if (done != f.ArchiveSize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.get());
    }
}

void BM_LoadArchive(benchmark::State& state) {
    const TFiles& f = Files[int(state.range(0))];
    for (auto _ : state) {
        // Declared inside the loop so that every pass starts empty and its time includes
        // allocating and freeing the tiles.
        TTerrTiles tiles;
        tiles.LoadFromFile(f.Archive);
        if (tiles.Count() != Rows * 10) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(tiles.Bitmap().Image().Bits.data());
    }
}

void BM_LoadBmp(benchmark::State& state) {
    const TFiles& f = Files[int(state.range(0))];
    for (auto _ : state) {
        TBitmap sheet;
        sheet.LoadFromFile(f.Bmp);
        benchmark::DoNotOptimize(sheet.Image().Bits.data());
    }
}

void BM_QImageLoad(benchmark::State& state) {
    const TFiles& f = Files[int(state.range(0))];
    for (auto _ : state) {
        QImage image;
        if (!image.load(QString::fromStdString(f.Bmp), "BMP")) state.SkipWithError("QImage cannot read it");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The argument name and UseRealTime become part of the reported name, as in
// BM_LoadArchive/bits:24/real_time. The ratios in main find their results by exactly that text, so
// a change here needs the same change there.
BENCHMARK(BM_ReadIntoFreshMemory)->ArgName("bits")->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadArchive)->ArgName("bits")->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBmp)->ArgName("bits")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageLoad)->ArgName("bits")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();

// The most memory that action held at once beyond what was live before it, over the pixel bytes.
template <class Action>
double PeakOver(std::uint64_t pixelBytes, Action action) {
    const std::size_t before = Live.load();
    // Peak restarts from the current level, and since it can only rise from there the subtraction
    // cannot go below zero. If 5 MB were live before and the highest total was 38 MB, a sheet of
    // 30 MB gives 33 / 30 = 1.1. Allocations by other threads during the action would count as
    // well.
    Peak = before;
    action();
    return double(Peak.load() - before) / double(pixelBytes);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string stem =
        (std::filesystem::temp_directory_path() / ("load_bench_" + std::to_string(::getpid()))).string();
    // Every large buffer, ours and the alternative's, new pages from the system, as a program that reads one
    // sheet meets them: without this, glibc's rising threshold would serve later ones from memory already used.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    MakeFiles(stem);
    const std::string r = "/real_time";
    const int status = RunWithRatios(argc, argv,
                                     {{"BM_LoadArchive/bits:24" + r, "BM_ReadIntoFreshMemory/bits:24" + r, 1.5},
                                      {"BM_LoadArchive/bits:32" + r, "BM_ReadIntoFreshMemory/bits:32" + r, 1.5},
                                      {"BM_LoadBmp/bits:8" + r, "BM_QImageLoad/bits:8" + r, 1.0},
                                      {"BM_LoadBmp/bits:24" + r, "BM_QImageLoad/bits:24" + r, 1.0}});

    std::printf("\n%-44s %8s %6s\n", "peak memory over the sheet's pixel bytes", "ratio", "goal");
    for (int bits : {8, 24, 32}) {
        const TFiles& f = Files[bits];
        const double load = PeakOver(f.PixelBytes, [&] {
            TTerrTiles tiles;
            tiles.LoadFromFile(f.Archive);
        });
        const double import = PeakOver(f.PixelBytes, [&] {
            TTerrTiles tiles;
            tiles.ImportBitmap(f.Bmp);
        });
        std::printf("%-44s %8.3f %6.2f %s\n", ("load of the archive, " + std::to_string(bits) + " bits").c_str(), load,
                    1.1, load <= 1.1 ? "met" : "MISSED");
        std::printf("%-44s %8.3f %6.2f %s\n", ("import of the sheet, " + std::to_string(bits) + " bits").c_str(),
                    import, 1.1, import <= 1.1 ? "met" : "MISSED");
    }
    for (const auto& [bits, f] : Files) {
        std::filesystem::remove(f.Bmp);
        std::filesystem::remove(f.Archive);
    }
    return status;
}
