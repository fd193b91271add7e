/*
 * Keeps converted tiles and finished rows in two size-limited caches, both valid for one sheet at
 * a time. Lookups first compare the sheet's stamp with the one remembered and empty both caches
 * when it differs. A caller asks Row first and, on null, paints the row and hands it to KeepRow.
 */
#include "tileimages.h"

#include <algorithm>
#include <utility>

#include "screen.h"

// Compares the buffer's address, not its contents, so pixels changed in place leave the stamp
// equal and need Clear.
TTileImages::TSheetStamp TTileImages::StampOf(const TAttrTiles& tiles) {
    const TBitmapImage& image = tiles.Bitmap().Image();
    return {&tiles, image.Bits.data(), image.Width, image.Height, image.BitCount, image.Colors.size()};
}

void TTileImages::Follow(const TAttrTiles& tiles) {
    const TSheetStamp stamp = StampOf(tiles);
    if (stamp == FStamp) return;
    FImages.clear();
    FRows.clear();
    FStamp = stamp;
}

const QImage& TTileImages::Tile(const TAttrTiles& tiles, int n, int scale) {
    Follow(tiles);
    scale = std::clamp(scale, 1, MaxScale);
    const long long key = Key(n, scale);
    if (const QImage* image = FImages.object(key)) return *image;
    QImage tile = BlockToQImage(tiles.Bitmap().Image(), TTiles::TileX(n), TTiles::TileY(n), TileSize, TileSize);
    if (scale != 1)
        tile = tile.scaled(TileSize * scale, TileSize * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    auto* image = new QImage(std::move(tile));
    // A cost above the cache's total would not be kept; the largest scale still fits.
    FImages.insert(key, image, std::min<qsizetype>(FImages.maxCost(), scale * scale));
    // The cache owns the image: the reference holds only until a later insert evicts it or the
    // caches are emptied.
    return *FImages.object(key);
}

const QImage* TTileImages::Row(const TAttrTiles& tiles, int row, int scale, const std::vector<std::uint16_t>& look) {
    Follow(tiles);
    const TRowImage* kept = FRows.object(Key(row, scale));
    return kept && kept->Look == look ? &kept->Image : nullptr;
}

const QImage& TTileImages::KeepRow(int row, int scale, std::vector<std::uint16_t> look, QImage image) {
    // In KiB: 1024 x 128 pixels of 4 bytes cost 512. The upper bound matters because QCache
    // deletes at once an object costing more than its total, and the lookup below would then give
    // null.
    const qsizetype cost = std::clamp<qsizetype>(image.sizeInBytes() / 1024, 1, FRows.maxCost());
    auto* kept = new TRowImage{std::move(image), std::move(look)};
    FRows.insert(Key(row, scale), kept, cost);
    return FRows.object(Key(row, scale))->Image;
}

void TTileImages::Clear() {
    FImages.clear();
    FRows.clear();
    FStamp = {};
}
