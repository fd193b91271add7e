#include "tilediff.h"

#include <algorithm>
#include <cstring>

#include "tiles.h"

namespace {
bool SameFormat(const TBitmapImage& a, const TBitmapImage& b) {
    const bool masked = a.BitCount == 16 || a.BitCount == 32;
    return a.BitCount == b.BitCount && a.Colors == b.Colors &&
           (!masked || std::equal(std::begin(a.Masks), std::end(a.Masks), std::begin(b.Masks)));
}

// The tile's rows as bytes, when both hold it whole and a tile's pixels fill whole bytes.
bool SameBytes(const TBitmapImage& a, const TBitmapImage& b, std::int32_t n) {
    const int x = TTiles::TileX(n), y = TTiles::TileY(n);
    const std::size_t from = std::size_t(x) * std::size_t(a.BitCount) / 8,
                      bytes = TileSize * std::size_t(a.BitCount) / 8;
    for (int row = y; row < y + TileSize; ++row)
        if (std::memcmp(a.ScanLine(row) + from, b.ScanLine(row) + from, bytes) != 0) return false;
    return true;
}

bool SameColours(const TBitmapImage& a, const TPixelFormat& fa, const TBitmapImage& b, const TPixelFormat& fb,
                 std::int32_t n) {
    const int x = TTiles::TileX(n), y = TTiles::TileY(n);
    for (int row = y; row < y + TileSize; ++row)
        for (int col = x; col < x + TileSize; ++col)
            if (fa.ValueToColor(a.PixelValue(col, row)) != fb.ValueToColor(b.PixelValue(col, row))) return false;
    return true;
}

// Whether the image holds tile n whole: a short sheet shows no pixels there to compare.
bool Holds(const TBitmapImage& image, std::int32_t n) {
    return image.Width >= SheetWidth && std::int64_t(TTiles::TileY(n)) + TileSize <= image.Height;
}
}  // namespace

std::vector<bool> ChangedTiles(const TBitmapImage& before, std::int32_t countBefore, const TBitmapImage& after,
                               std::int32_t countAfter) {
    std::vector<bool> changed(std::size_t(std::max(countAfter, 0)), true);
    const bool sameFormat = SameFormat(before, after);
    const TPixelFormat fa = before.Format(), fb = after.Format();
    for (std::int32_t n = 0; n < std::min(countBefore, countAfter); ++n) {
        if (!Holds(before, n) || !Holds(after, n)) continue;
        changed[std::size_t(n)] = sameFormat ? !SameBytes(before, after, n) : !SameColours(before, fa, after, fb, n);
    }
    return changed;
}
