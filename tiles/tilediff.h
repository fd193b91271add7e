#pragma once
// Tiles by the colours they show, whatever their sheet's format: read, compared, and the tiles of one sheet
// that differ from those of another.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image.h"
#include "pixelformat.h"
#include "tiles.h"

// A tile's colours as blue, green, red bytes, 32 rows of 96 from the top.
inline constexpr std::size_t TileColorBytes = std::size_t(TileSize) * TileSize * 3;
using TTileColors = std::array<std::uint8_t, TileColorBytes>;

// Reads the tiles of one sheet (any depth, masks and table) by their colours.
class TTileReader {
public:
    explicit TTileReader(const TBitmapImage& sheet);

    const TBitmapImage& Sheet() const { return FSheet; }
    // Whether the sheet has the rows of tile (a sheet holds whole rows of ten, so also tiles past the count).
    bool Holds(std::int32_t tile) const { return TTiles::TileY(tile) + TileSize <= FSheet.Height; }
    void Colors(std::int32_t tile, TTileColors& out) const;
    // Whether tile a here shows the same colours as tile b of the other sheet.
    bool Same(std::int32_t a, const TTileReader& other, std::int32_t b) const;
    // Same depth, masks and table: equal stored bytes are equal colours, and bytes copy across as they are.
    bool SameFormat(const TTileReader& other) const;
    // The stored bytes of one row (0 to 31) of a tile, and how many they are.
    const std::uint8_t* RowBytes(std::int32_t tile, int row) const;
    std::size_t RowSize() const { return std::size_t(TileSize) * std::size_t(FSheet.BitCount) / 8; }

private:
    const TBitmapImage& FSheet;
    TPixelFormat FFormat;
    std::array<TColor, 256> FTable{};    // indexed sheets: every index's colour (beyond the table: black)
    std::optional<TPackedCodec> FCodec;  // 16- and 32-bit sheets
};

// For each of the after sheet's count tiles: true when the tile shows other colours than the same tile of
// the before sheet, or lies past its countBefore tiles.
std::vector<bool> ChangedTiles(const TBitmapImage& before, std::int32_t countBefore, const TBitmapImage& after,
                               std::int32_t countAfter);
