#pragma once
// The tiles of the set converted for the screen, kept for the cells drawn again and again: a repaint then
// copies pixels instead of converting them.
#include <QCache>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tiles.h"

class TTileImages {
public:
    // Tile n of tiles as a 32-bit image of TileSize x TileSize pixels, each repeated scale x scale times
    // (nearest neighbour, as the grid enlarges). A sheet other than the one the images were made from
    // (another set, another buffer or size) drops them first.
    static constexpr int MaxScale = 32;
    const QImage& Tile(const TAttrTiles& tiles, int n, int scale = 1);
    // The set's pixels may have changed in place (an import, its undo): every image is made again.
    void Clear();

    // A row of cells made once, tiles and marks, with what each cell showed (look): a repaint of a row
    // whose cells look the same copies it whole. Null when it is not kept, the look differs or the sheet
    // is another.
    const QImage* Row(const TAttrTiles& tiles, int row, int scale, const std::vector<std::uint16_t>& look);
    const QImage& KeepRow(int row, int scale, std::vector<std::uint16_t> look, QImage image);

private:
    struct TSheetStamp {
        const void* Tiles = nullptr;
        const std::uint8_t* Bits = nullptr;
        int Width = 0, Height = 0, BitCount = 0;
        std::size_t Colors = 0;
        bool operator==(const TSheetStamp&) const = default;
    };
    static TSheetStamp StampOf(const TAttrTiles& tiles);
    // Drops every image when the sheet is another than the one they were made from.
    void Follow(const TAttrTiles& tiles);
    static long long Key(int n, int scale) { return (long long)n * (MaxScale + 1) + scale; }

    struct TRowImage {
        QImage Image;
        std::vector<std::uint16_t> Look;
    };

    // In tiles at scale 1 (4 KiB each, 32 MiB in all; at scale s one costs s * s): 1920 x 1080 at 100 %
    // shows 330 cells, at 400 % 80, so this keeps several screens at any zoom.
    QCache<long long, QImage> FImages{8192};
    // In KiB, 64 MiB in all: a screen of rows at any zoom and screen scale, and the screen before it.
    QCache<long long, TRowImage> FRows{65536};
    TSheetStamp FStamp;
};
