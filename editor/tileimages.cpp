#include "tileimages.h"

#include <algorithm>
#include <utility>

#include "screen.h"

TTileImages::TSheetStamp TTileImages::StampOf(const TAttrTiles& tiles) {
    const TBitmapImage& image = tiles.Bitmap().Image();
    return {&tiles, image.Bits.data(), image.Width, image.Height, image.BitCount, image.Colors.size()};
}

const QImage& TTileImages::Tile(const TAttrTiles& tiles, int n, int scale) {
    const TSheetStamp stamp = StampOf(tiles);
    if (stamp != FStamp) {
        FImages.clear();
        FStamp = stamp;
    }
    scale = std::clamp(scale, 1, MaxScale);
    const long long key = (long long)n * (MaxScale + 1) + scale;
    if (const QImage* image = FImages.object(key)) return *image;
    QImage tile = BlockToQImage(tiles.Bitmap().Image(), TTiles::TileX(n), TTiles::TileY(n), TileSize, TileSize);
    if (scale != 1) tile = tile.scaled(TileSize * scale, TileSize * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    auto* image = new QImage(std::move(tile));
    // A cost above the cache's total would not be kept; the largest scale still fits.
    FImages.insert(key, image, std::min<qsizetype>(FImages.maxCost(), scale * scale));
    return *FImages.object(key);
}

void TTileImages::Clear() {
    FImages.clear();
    FStamp = {};
}
