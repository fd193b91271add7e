// A full repaint of the editor's grid in a window of 1920 x 1080, with marks on, for an archive of
// 100,000 tiles beside one of 10 (whose visible cells are nearly all black), at zoom 1 and 4; and a
// Ctrl+wheel zoom step with the repaint that shows it. Runs under QT_QPA_PLATFORM=offscreen.
// The set of 10 has a grid of 10 rows, fewer than a screen shows at zoom 1; BM_RepaintTenTilesFullGrid
// gives its grid the rows of the large set's, so that the same cells are visible, 10 of them tiles.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "drawgrid.h"
#include "mainform.h"
#include "ratios.h"
#include "tiles.h"

namespace {

constexpr int Width = 1920, Height = 1080;

std::unique_ptr<QTemporaryDir> Dir;
std::map<int, std::unique_ptr<TMainForm>> Forms;  // by tile count

// An 8-bit sheet of random pixels and flags, saved as an archive.
QString MakeArchive(int count) {
    const int rows = (count + 9) / 10;
    const std::string stem = QDir(Dir->path()).filePath(QString::number(count)).toStdString();
    TBitmap sheet(320, rows * 32, 8);
    std::mt19937 random{unsigned(count)};
    for (auto& byte : sheet.MutableImage().Bits) byte = std::uint8_t(random());
    for (auto& entry : sheet.MutableImage().Colors)
        entry = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 0};
    sheet.SaveToFile(stem + ".bmp");
    TTerrTiles tiles;
    tiles.ImportBitmap(stem + ".bmp");
    tiles.SetCount(count);
    for (int n = 0; n < count; ++n) tiles.SetAttr(n, std::uint8_t(n % 4));
    tiles.SaveToFile(stem + ".tia");
    std::remove((stem + ".bmp").c_str());
    return QString::fromStdString(stem + ".tia");
}

// The window as large as a maximised one on a 1920 x 1080 screen, marks on (which outline the current cell).
TMainForm& Form(int count) {
    auto& form = Forms[count];
    if (!form) {
        form = std::make_unique<TMainForm>();
        form->OpenFile(MakeArchive(count));
        form->mnuShowMarks->trigger();
        form->resize(Width, Height);
        form->show();
        QApplication::processEvents();
    }
    return *form;
}

void BM_Repaint(benchmark::State& state) {
    TDrawGrid& grid = *Form(int(state.range(0))).grdPreview;
    grid.SetZoom(int(state.range(1)));
    QApplication::processEvents();
    for (auto _ : state) grid.viewport()->repaint();
    grid.SetZoom(1);
}
BENCHMARK(BM_Repaint)->ArgNames({"tiles", "zoom"})->ArgsProduct({{100000, 10}, {1, 4}})->Unit(benchmark::kMillisecond);

void BM_RepaintTenTilesFullGrid(benchmark::State& state) {
    TDrawGrid& large = *Form(100000).grdPreview;
    TDrawGrid& grid = *Form(10).grdPreview;
    const int rows = grid.RowCount();
    grid.SetRowCount(large.RowCount());
    grid.SetZoom(int(state.range(0)));
    QApplication::processEvents();
    if (grid.viewport()->size() != large.viewport()->size()) state.SkipWithError("the grids differ in size");
    for (auto _ : state) grid.viewport()->repaint();
    grid.SetZoom(1);
    grid.SetRowCount(rows);
}
BENCHMARK(BM_RepaintTenTilesFullGrid)->ArgNames({"zoom"})->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// One notch of Ctrl+wheel in the middle of the grid and the repaint that shows the new zoom, in and out
// in turn between 3 and 4.
void BM_CtrlWheelStep(benchmark::State& state) {
    TDrawGrid& grid = *Form(100000).grdPreview;
    grid.SetZoom(3);
    const QPoint at(grid.viewport()->width() / 2, grid.viewport()->height() / 2);
    int notch = 120;
    for (auto _ : state) {
        QWheelEvent event(at, grid.viewport()->mapToGlobal(at), {}, {0, notch}, Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &event);
        grid.viewport()->repaint();
        notch = -notch;
    }
    grid.SetZoom(1);
}
BENCHMARK(BM_CtrlWheelStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Dir = std::make_unique<QTemporaryDir>();
    // The recent-files list goes to a settings folder of the run's own.
    setenv("XDG_CONFIG_HOME", Dir->path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    const int result = RunWithRatios(argc, argv,
                                     {{"BM_Repaint/tiles:100000/zoom:1", "BM_RepaintTenTilesFullGrid/zoom:1", 1.2},
                                      {"BM_Repaint/tiles:100000/zoom:4", "BM_RepaintTenTilesFullGrid/zoom:4", 1.2},
                                      {"BM_Repaint/tiles:100000/zoom:1", "BM_Repaint/tiles:10/zoom:1", 0},
                                      {"BM_Repaint/tiles:100000/zoom:4", "BM_Repaint/tiles:10/zoom:4", 0}});
    Forms.clear();
    return result;
}
