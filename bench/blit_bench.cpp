// DrawTransparentBitmap of a 1024 x 1024 picture onto a 32-bit destination, side by side with what a Qt
// program would do (QImage::createMaskFromColor, the mask as the picture's alpha, QPainter::drawImage)
// and with a memcpy of the destination's bytes; prints our time over each. Then each of the nine blits on its
// own, to show where the time goes.
#include <QImage>
#include <QPainter>
#include <cstring>
#include <vector>

#include "Unit1.h"
#include "bitmap.h"
#include "canvas.h"
#include "ratios.h"

namespace {

constexpr int Size = 1024;
constexpr TColor Key = RGB(255, 0, 255);

// A third of the picture in the key colour, in blocks, the rest in many colours.
TColor PictureAt(int x, int y) {
    if ((x / 16 + y / 16) % 3 == 0) return Key;
    return RGB(std::uint8_t(x * 7 + y), std::uint8_t(y * 3), std::uint8_t(x ^ y));
}
TColor GroundAt(int x, int y) { return RGB(std::uint8_t(x), std::uint8_t(y), 90); }

void PaintBitmap(TBitmap& bitmap, TColor (*at)(int, int)) {
    TBitmapImage& image = bitmap.MutableImage();
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) image.SetPixel(x, y, at(x, y));
}

QImage PaintQImage(QImage::Format format, TColor (*at)(int, int)) {
    QImage image(Size, Size, format);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const TColor c = at(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image;
}

// The picture at the given depth and the 32-bit ground it is drawn onto.
struct TScene {
    explicit TScene(int bits) : Picture(Size, Size, bits), Ground(Size, Size, 32) {
        PaintBitmap(Picture, PictureAt);
        PaintBitmap(Ground, GroundAt);
    }
    TBitmap Picture, Ground;
};

void BM_DrawTransparentBitmap(benchmark::State& state) {
    TScene scene(int(state.range(0)));
    const HDC dc = scene.Ground.Canvas().Handle();
    for (auto _ : state) {
        DrawTransparentBitmap(dc, scene.Picture.Handle(), 0, 0, Key);
        benchmark::DoNotOptimize(scene.Ground.Image().Bits.data());
    }
}

// The routine at the speed of memory rather than of the cache: each pass draws another scene from a pool far
// larger than the processor's caches, as a picture and a ground not touched just before would be. Its ratio
// to BM_MemcpyThroughMemory compares the two under the same conditions.
void BM_DrawTransparentBitmapThroughMemory(benchmark::State& state) {
    constexpr int Scenes = 24;  // 192 MiB of pictures and grounds at 32 bits
    const TScene model(int(state.range(0)));
    std::vector<TBitmap> pictures(Scenes), grounds(Scenes);
    for (int i = 0; i < Scenes; ++i) {
        // Copies of their own, not shared pixels, so that every scene is memory of its own.
        pictures[std::size_t(i)].Assign(model.Picture);
        grounds[std::size_t(i)].Assign(model.Ground);
        pictures[std::size_t(i)].MutableImage();
        grounds[std::size_t(i)].MutableImage();
    }
    int scene = 0;
    for (auto _ : state) {
        TBitmap& ground = grounds[std::size_t(scene)];
        DrawTransparentBitmap(ground.Canvas().Handle(), pictures[std::size_t(scene)].Handle(), 0, 0, Key);
        benchmark::DoNotOptimize(ground.Image().Bits.data());
        scene = (scene + 1) % Scenes;
    }
}

void BM_QtMaskAndPainter(benchmark::State& state) {
    const QImage picture = PaintQImage(state.range(0) == 32 ? QImage::Format_RGB32 : QImage::Format_RGB888, PictureAt);
    QImage ground = PaintQImage(QImage::Format_RGB32, GroundAt);
    const QRgb key = qRgb(GetRValue(Key), GetGValue(Key), GetBValue(Key));
    for (auto _ : state) {
        const QImage mask = picture.createMaskFromColor(key, Qt::MaskOutColor);
        QImage figure = picture.convertToFormat(QImage::Format_ARGB32);
        figure.setAlphaChannel(mask);
        QPainter painter(&ground);
        painter.drawImage(0, 0, figure);
        painter.end();
        benchmark::DoNotOptimize(ground.constBits());
    }
}

void BM_MemcpyOfTheDestination(benchmark::State& state) {
    std::vector<std::uint8_t> from(std::size_t(Size) * Size * 4, 1), to(from.size(), 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// The same copy at the speed of memory rather than of the cache: each pass copies another pair from a pool
// far larger than the processor's caches, as a copy of a picture not drawn on just before would.
void BM_MemcpyThroughMemory(benchmark::State& state) {
    constexpr std::size_t Bytes = std::size_t(Size) * Size * 4, Pairs = 32;  // 256 MiB in all
    std::vector<std::uint8_t> from(Bytes * Pairs, 1), to(Bytes * Pairs, 2);
    std::size_t pair = 0;
    for (auto _ : state) {
        std::memcpy(to.data() + pair * Bytes, from.data() + pair * Bytes, Bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        pair = (pair + 1) % Pairs;
    }
}

// Where the routine's time goes: each of its nine blits on its own, between the routine's own kinds of
// bitmap (kept from one iteration to the next; every blit gives the same result when repeated), and the
// making and freeing of its four working bitmaps.
void BM_OneOfTheNineBlits(benchmark::State& state) {
    TScene scene(int(state.range(0)));
    const HDC dest = scene.Ground.Canvas().Handle();
    const HDC src = CreateCompatibleDC(dest), save = CreateCompatibleDC(dest), keyMask = CreateCompatibleDC(dest),
              objectMask = CreateCompatibleDC(dest), work = CreateCompatibleDC(dest);
    const HBITMAP bitmaps[] = {CreateCompatibleBitmap(dest, Size, Size), CreateBitmap(Size, Size, 1, 1, nullptr),
                               CreateBitmap(Size, Size, 1, 1, nullptr), CreateCompatibleBitmap(dest, Size, Size)};
    const HDC holders[] = {save, keyMask, objectMask, work};
    for (int i = 0; i < 4; ++i) SelectObject(holders[i], bitmaps[i]);
    SelectObject(src, scene.Picture.Handle());
    struct TBlit {
        HDC To, From;
        std::uint32_t Rop;
    };
    const TBlit steps[] = {{save, src, SRCCOPY},  {keyMask, src, SRCCOPY}, {objectMask, keyMask, NOTSRCCOPY},
                           {work, dest, SRCCOPY}, {work, keyMask, SRCAND}, {src, objectMask, SRCAND},
                           {work, src, SRCPAINT}, {dest, work, SRCCOPY},   {src, save, SRCCOPY}};
    const TBlit& blit = steps[state.range(1) - 1];
    if (state.range(1) == 2) SetBkColor(src, Key);
    for (auto _ : state) {
        BitBlt(blit.To, 0, 0, Size, Size, blit.From, 0, 0, blit.Rop);
        benchmark::DoNotOptimize(GetCurrentBitmap(blit.To)->Bits.data());
    }
    for (HDC dc : {src, save, keyMask, objectMask, work}) DeleteDC(dc);
    for (HBITMAP bitmap : bitmaps) DeleteObject(bitmap);
}

void BM_MakeAndFreeTheWorkingBitmaps(benchmark::State& state) {
    TBitmap ground(Size, Size, 32);
    const HDC dest = ground.Canvas().Handle();
    for (auto _ : state) {
        const HBITMAP bitmaps[] = {CreateBitmap(Size, Size, 1, 1, nullptr), CreateBitmap(Size, Size, 1, 1, nullptr),
                                   CreateCompatibleBitmap(dest, Size, Size), CreateCompatibleBitmap(dest, Size, Size)};
        benchmark::DoNotOptimize(bitmaps[3]->Bits.data());
        for (HBITMAP bitmap : bitmaps) DeleteObject(bitmap);
    }
}

BENCHMARK(BM_DrawTransparentBitmap)->ArgName("bits")->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawTransparentBitmapThroughMemory)
    ->ArgName("bits")
    ->Arg(32)
    ->Arg(24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_QtMaskAndPainter)->ArgName("bits")->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyOfTheDestination)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyThroughMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneOfTheNineBlits)
    ->ArgNames({"bits", "step"})
    ->ArgsProduct({{32, 24}, {1, 2, 3, 4, 5, 6, 7, 8, 9}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MakeAndFreeTheWorkingBitmaps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The copy of 0.3 ms the goal of 12 was set against was measured on memory not touched just before, so the
    // goal is held under those conditions on both sides. The same pair with both sides in the cache is shown
    // for reference: there the copy is about three times faster while the nine blits are not.
    return RunWithRatios(
        argc, argv,
        {{"BM_DrawTransparentBitmap/bits:32/real_time", "BM_QtMaskAndPainter/bits:32/real_time", 1.0},
         {"BM_DrawTransparentBitmap/bits:24/real_time", "BM_QtMaskAndPainter/bits:24/real_time", 1.0},
         {"BM_DrawTransparentBitmapThroughMemory/bits:32/real_time", "BM_MemcpyThroughMemory/real_time", 12.0},
         {"BM_DrawTransparentBitmapThroughMemory/bits:24/real_time", "BM_MemcpyThroughMemory/real_time", 12.0},
         {"BM_DrawTransparentBitmap/bits:32/real_time", "BM_MemcpyOfTheDestination/real_time", 0},
         {"BM_DrawTransparentBitmap/bits:24/real_time", "BM_MemcpyOfTheDestination/real_time", 0}});
}
