#include "tileimages.h"

#include "screen.h"

TTileImages::TSheetStamp TTileImages::StampOf(const TAttrTiles& tiles) {
    const TBitmapImage& image = tiles.Bitmap().Image();
    return {&tiles, image.Bits.data(), image.Width, image.Height, image.BitCount, image.Colors.size()};
}

const QImage& TTileImages::Tile(const TAttrTiles& tiles, int n) {
    const TSheetStamp stamp = StampOf(tiles);
    if (stamp != FStamp) {
        FImages.clear();
        FStamp = stamp;
    }
    if (const QImage* image = FImages.object(n)) return *image;
    auto* image = new QImage(BlockToQImage(tiles.Bitmap().Image(), TTiles::TileX(n), TTiles::TileY(n), TileSize,
                                           TileSize));
    FImages.insert(n, image, 1);
    return *image;
}

void TTileImages::Clear() {
    FImages.clear();
    FStamp = {};
}
