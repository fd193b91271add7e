// The editor's history over four imports of a 100,000-tile 24-bit sheet (320 x 320,000, 307 MB) and four
// Undos, run through the document without a window: ours (import steps keep their sheets packed) beside
// keeping every sheet whole, as the history did before. Each side runs in a child process of its own, so
// that getrusage's peak resident size is that side's alone. The sheets alternate between two files drawn
// as tile art: flat grounds with a few shapes, 16 designs in 64 colours.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QUndoStack>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"
#include "history.h"
#include "tiles.h"

namespace {

constexpr int Rows = 10000;  // 100,000 tiles
constexpr int Imports = 4;

struct TResult {
    double PeakMiB = 0, ImportSeconds = 0, UndoSeconds = 0;  // medians
    int Exact = 0;                                            // Undos that gave back the exact sheet
    double PackedMiB = 0;
    double StartMiB = 0;  // the process before the first import
};

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void WriteSheet(const std::string& path, int variant) {
    TBitmap sheet(SheetWidth, Rows * TileSize, 24);
    TBitmapImage& image = sheet.MutableImage();
    for (int n = 0; n < Rows * TilesPerRow; ++n) {
        const int design = (n * 7 + variant) % 16, hue = (n + variant * 5) % 64;
        const TColor ground = RGB(std::uint8_t(hue * 4), std::uint8_t(255 - hue * 3), std::uint8_t(hue * 2 + 40));
        const TColor shape = RGB(std::uint8_t(200 - hue), std::uint8_t(hue * 2), std::uint8_t(design * 15));
        const int x0 = TTiles::TileX(n), y0 = TTiles::TileY(n);
        for (int y = 0; y < TileSize; ++y)
            for (int x = 0; x < TileSize; ++x) {
                const bool inShape = design & 1   ? (x - 16) * (x - 16) + (y - 16) * (y - 16) < design * 12
                                     : design & 2 ? x > design && x < 32 - design && y > 8 && y < 24
                                                  : (x + y) % (design + 3) == 0;
                image.SetPixel(x0 + x, y0 + y, inShape ? shape : ground);
            }
    }
    sheet.SaveToFile(path);
}

// Four imports and four undos; ours through the document, or the whole sheets kept as the old history did.
TResult Run(const std::vector<std::string>& files, bool ours) {
    TResult result;
    std::vector<double> imports, undos;
    std::vector<std::size_t> hashes;
    // Over every byte, outside the clock.
    auto hash = [](const TBitmapImage& image) {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(image.Bits.data()), image.Bits.size()));
    };
    TDocument document;
    std::vector<std::unique_ptr<TBitmap>> kept;  // the alternative's history
    auto tiles = NewTiles(TerrainKind);
    result.StartMiB = PeakMiB();
    for (int i = 0; i < Imports; ++i) {
        hashes.push_back(hash(ours ? document.Tiles().Bitmap().Image() : tiles->Bitmap().Image()));
        const auto start = std::chrono::steady_clock::now();
        if (ours) {
            document.Import(QString::fromStdString(files[std::size_t(i) % files.size()]));
        } else {
            kept.push_back(std::make_unique<TBitmap>());
            kept.back()->Assign(tiles->Bitmap());
            tiles->ImportBitmap(files[std::size_t(i) % files.size()]);
        }
        imports.push_back(Seconds(start));
    }
    if (ours) result.PackedMiB = double(document.HistoryBytes()) / 1048576.0;
    for (int i = Imports - 1; i >= 0; --i) {
        const auto start = std::chrono::steady_clock::now();
        if (ours) {
            document.Undo();
        } else {
            tiles->Bitmap().Assign(*kept[std::size_t(i)]);
            kept.pop_back();
        }
        undos.push_back(Seconds(start));
        const TBitmapImage& now = ours ? document.Tiles().Bitmap().Image() : tiles->Bitmap().Image();
        if (hash(now) == hashes[std::size_t(i)]) ++result.Exact;
    }
    result.PeakMiB = PeakMiB();
    result.ImportSeconds = Median(imports);
    result.UndoSeconds = Median(undos);
    return result;
}

// In a child process, so that the peak is this side's alone.
TResult RunApart(const std::vector<std::string>& files, bool ours) {
    int pipes[2];
    if (pipe(pipes) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        const TResult result = Run(files, ours);
        if (write(pipes[1], &result, sizeof result) != ssize_t(sizeof result)) _exit(1);
        _exit(0);
    }
    close(pipes[1]);
    TResult result;
    if (read(pipes[0], &result, sizeof result) != ssize_t(sizeof result)) std::exit(1);
    close(pipes[0]);
    waitpid(child, nullptr, 0);
    return result;
}

}  // namespace

int main() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("history_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::string> files = {(dir / "a.bmp").string(), (dir / "b.bmp").string()};
    // The sheets are drawn in a child, so their pixels count in no side's peak.
    if (const pid_t child = fork(); child == 0) {
        for (std::size_t i = 0; i < files.size(); ++i) WriteSheet(files[i], int(i));
        _exit(0);
    } else {
        waitpid(child, nullptr, 0);
    }
    const double sheetMiB = double(std::filesystem::file_size(files[0])) / 1048576.0;
    const TResult ours = RunApart(files, true), whole = RunApart(files, false);
    std::printf("sheet: 320 x %d, 24 bits, %.1f MiB; history budget %zu MiB\n", Rows * TileSize, sheetMiB,
                TDocument::DefaultHistoryBudget >> 20);
    for (const auto& [name, r] : {std::pair{"packed (ours)", ours}, std::pair{"whole sheets", whole}})
        std::printf("%-14s start %3.0f MiB  peak %7.0f MiB  import %.3f s  undo %.3f s  exact undos %d/%d  packed history %.1f MiB\n",
                    name, r.StartMiB, r.PeakMiB, r.ImportSeconds, r.UndoSeconds, r.Exact, Imports, r.PackedMiB);
    const double limit = 2 * sheetMiB + 64;
    std::printf("peak, ours: %.1f MiB = %.3f x (2 x sheet + 64 MiB); goal at most 1.00, %s\n", ours.PeakMiB,
                ours.PeakMiB / limit, ours.PeakMiB <= limit ? "met" : "NOT met");
    std::printf("peak, ours over whole sheets: %.2f\n", ours.PeakMiB / whole.PeakMiB);
    std::printf("undo over import, ours: %.2f; goal at most 1.50, %s\n", ours.UndoSeconds / ours.ImportSeconds,
                ours.UndoSeconds <= 1.5 * ours.ImportSeconds ? "met" : "NOT met");
    std::filesystem::remove_all(dir);
    return 0;
}
