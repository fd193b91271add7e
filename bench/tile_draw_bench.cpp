// What drawing one grid cell costs: the tile's block converted for the screen out of sheets of 10 and of
// 10,000 tiles. The cost should not grow with the sheet.
#include <benchmark/benchmark.h>

#include "bitmap.h"
#include "screen.h"

namespace {

void BM_DrawCell(benchmark::State& state) {
    const int tiles = int(state.range(0));
    const int bitCount = int(state.range(1));
    TBitmap sheet(320, (tiles + 9) / 10 * 32, bitCount);
    const int last = tiles - 1;
    for (auto _ : state) {
        QImage cell = BlockToQImage(sheet.Image(), last % 10 * 32, last / 10 * 32, 32, 32);
        benchmark::DoNotOptimize(cell.constBits());
    }
}
BENCHMARK(BM_DrawCell)->ArgNames({"tiles", "bits"})->ArgsProduct({{10, 10000}, {8, 24}});

}  // namespace

BENCHMARK_MAIN();
