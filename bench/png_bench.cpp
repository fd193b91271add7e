// PNG sheets of 10,000 tiles (320 x 32,000, 8-bit palette and 24-bit RGB): importing one next to
// QImage::load of the same file, and tia extract to PNG next to QImage::save as PNG at the same level (6);
// then the peak heap of an import over the sheet's pixel bytes. Every allocation counts, libspng's and
// zlib's included: malloc itself is counted here. The files stay in the page cache.
#include <malloc.h>
#include <unistd.h>

#include <QImage>
#include <atomic>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "bitmap.h"
#include "pngcodec.h"
#include "ratios.h"
#include "streams.h"
#include "tia.h"
#include "tiles.h"

// ---- live heap bytes through malloc, to find a peak ----

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<std::size_t> Live{0}, Peak{0};
void Grew(std::size_t size) {
    const std::size_t now = Live += size;
    for (std::size_t peak = Peak.load(); now > peak && !Peak.compare_exchange_weak(peak, now);) {
    }
}
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    void* p = __libc_malloc(size);
    if (p) Grew(malloc_usable_size(p));
    return p;
}
void* calloc(std::size_t n, std::size_t size) {
    void* p = __libc_calloc(n, size);
    if (p) Grew(malloc_usable_size(p));
    return p;
}
void* realloc(void* old, std::size_t size) {
    const std::size_t before = old ? malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, size);
    if (p || size == 0) Live -= before;
    if (p) Grew(malloc_usable_size(p));
    return p;
}
void free(void* p) {
    if (p) Live -= malloc_usable_size(p);
    __libc_free(p);
}
}

namespace {

constexpr int Height = 32000;
constexpr int QtQualityForZlib6 = 39;  // Qt's PNG writer: zlib level (100 - quality) * 9 / 91

struct TFiles {
    std::string Png, Archive;
    std::uint64_t PixelBytes = 0;
};
std::map<int, TFiles> Files;  // by bits per pixel

// Tiles as an artist draws them: areas of one colour with a little noise, so the compressor has work like a
// real sheet.
void MakeFiles(const std::string& stem) {
    for (int bits : {8, 24}) {
        TBitmap sheet(SheetWidth, Height, bits);
        TBitmapImage& image = sheet.MutableImage();
        std::mt19937 random{unsigned(bits)};
        for (auto& entry : image.Colors)
            entry = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 0};
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < SheetWidth; ++x) {
                const std::uint32_t area = std::uint32_t(x / 8 * 2654435761u ^ (y / 8) * 40503u);
                const std::uint32_t noise = random() % 16 == 0 ? random() : 0;
                image.SetPixelValue(x, y, bits == 8 ? (area ^ noise) & 255 : (area ^ noise) & 0xFFFFFF);
            }
        TFiles& f = Files[bits];
        f.Png = stem + "_" + std::to_string(bits) + ".png";
        f.Archive = stem + "_" + std::to_string(bits) + ".tia";
        TSafeFileWriteStream out(f.Png);
        WritePng(image, out);
        out.Commit();
        TTerrTiles tiles;
        tiles.ImportBitmap(f.Png);
        tiles.SaveToFile(f.Archive);
        f.PixelBytes = image.Bits.size();
    }
}

void BM_ImportPng(benchmark::State& state) {
    const TFiles& f = Files[int(state.range(0))];
    for (auto _ : state) {
        TTerrTiles tiles;
        tiles.ImportBitmap(f.Png);
        if (tiles.Count() != Height / 32 * 10) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(tiles.Bitmap().Image().Bits.data());
    }
}

void BM_QImageLoadPng(benchmark::State& state) {
    const TFiles& f = Files[int(state.range(0))];
    for (auto _ : state) {
        QImage image;
        if (!image.load(QString::fromStdString(f.Png), "PNG")) state.SkipWithError("QImage cannot read it");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The whole command, in-process: the archive loaded, the sheet written as a PNG beside the target and renamed.
void BM_TiaExtractPng(benchmark::State& state) {
    const TFiles& f = Files[int(state.range(0))];
    const std::string out = f.Png + ".out.png";
    const char* argv[] = {"tia", "extract", f.Archive.c_str(), "-o", out.c_str()};
    std::ostringstream sink;
    for (auto _ : state)
        if (RunTia(5, argv, sink, sink) != 0) state.SkipWithError("tia extract failed");
    std::filesystem::remove(out);
}

// The encoder alone, into memory: extract without loading the archive and without the durable save.
void BM_WritePngToMemory(benchmark::State& state) {
    const TFiles& f = Files[int(state.range(0))];
    TTerrTiles tiles;
    tiles.LoadFromFile(f.Archive);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream out;
        WritePng(tiles.Bitmap().Image(), out);
        benchmark::DoNotOptimize(out.Data().data());
        bytes = out.Data().size();
    }
    state.counters["file_bytes"] = double(bytes);
}

void BM_QImageSavePng(benchmark::State& state) {
    const TFiles& f = Files[int(state.range(0))];
    QImage image;
    if (!image.load(QString::fromStdString(f.Png), "PNG")) state.SkipWithError("QImage cannot read it");
    const QString out = QString::fromStdString(f.Png + ".qt.png");
    for (auto _ : state)
        if (!image.save(out, "PNG", QtQualityForZlib6)) state.SkipWithError("QImage cannot write it");
    std::error_code error;
    state.counters["file_bytes"] = double(std::filesystem::file_size(out.toStdString(), error));
    std::filesystem::remove(out.toStdString());
}

BENCHMARK(BM_ImportPng)->ArgName("bits")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageLoadPng)->ArgName("bits")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiaExtractPng)->ArgName("bits")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePngToMemory)->ArgName("bits")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageSavePng)->ArgName("bits")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const std::string stem =
        (std::filesystem::temp_directory_path() / ("png_bench_" + std::to_string(::getpid()))).string();
    // Every large buffer, ours and the alternative's, new pages from the system, as a program that reads one
    // sheet meets them: without this, glibc's rising threshold would serve later ones from memory already used.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    MakeFiles(stem);
    const std::string r = "/real_time";
    const int status = RunWithRatios(argc, argv,
                                     {{"BM_ImportPng/bits:8" + r, "BM_QImageLoadPng/bits:8" + r, 0.8},
                                      {"BM_ImportPng/bits:24" + r, "BM_QImageLoadPng/bits:24" + r, 0.6},
                                      {"BM_TiaExtractPng/bits:8" + r, "BM_QImageSavePng/bits:8" + r, 1.0},
                                      {"BM_TiaExtractPng/bits:24" + r, "BM_QImageSavePng/bits:24" + r, 1.0},
                                      {"BM_WritePngToMemory/bits:8" + r, "BM_QImageSavePng/bits:8" + r, 0},
                                      {"BM_WritePngToMemory/bits:24" + r, "BM_QImageSavePng/bits:24" + r, 0}});

    std::printf("\n%-44s %8s %6s\n", "peak heap over the sheet's pixel bytes", "ratio", "goal");
    for (const auto& [bits, f] : Files) {
        const std::size_t before = Live.load();
        Peak = before;
        {
            TTerrTiles tiles;
            tiles.ImportBitmap(f.Png);
        }
        const double ratio = double(Peak.load() - before) / double(f.PixelBytes);
        std::printf("%-44s %8.3f %6.2f %s\n", ("import of the PNG, " + std::to_string(bits) + " bits").c_str(), ratio,
                    1.1, ratio <= 1.1 ? "met" : "MISSED");
    }
    for (const auto& [bits, f] : Files) {
        std::filesystem::remove(f.Png);
        std::filesystem::remove(f.Archive);
    }
    return status;
}
