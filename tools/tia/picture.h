#pragma once
// A picture of a tile sheet for a review or a wiki page: the tiles enlarged, each tile's flags marked as the
// editor marks them, tile numbers and coloured frames, drawn on a 24-bit image without Qt.
#include <cstdint>

#include "colors.h"
#include "image.h"
#include "kinds.h"

class TSheetPicture {
public:
    // The sheet's whole tile rows, each pixel scale x scale. "Out of memory" past the pixel limit.
    TSheetPicture(const TBitmapImage& sheet, int scale);

    // The flags set in byte, each as its entry of FlagMarks says.
    void Marks(std::int32_t tile, std::uint8_t byte, const TKindInfo& kind);
    // The tile's number in the bottom-left corner, white on black.
    void Number(std::int32_t tile);
    // A frame two sheet pixels wide along the inside of the tile's edge.
    void Frame(std::int32_t tile, TColor color);

    const TBitmapImage& Image() const { return FImage; }

private:
    void Blend(int x, int y, TColor color, double alpha);
    void Fill(double x, double y, double width, double height, TColor color);
    TBitmapImage FImage;
    int FScale;
};
