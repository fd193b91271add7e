// Hand-drawn: tia runs without Qt, and none of Debian's drawing libraries (cairo and the like) is worth a
// dependency for two outlined shapes and ten digits.
#include "picture.h"

#include <algorithm>
#include <cmath>

#include "errors.h"
#include "tilepixels.h"

namespace {

// Digits 3 x 5, a row per byte, the left column in bit 2.
constexpr std::uint8_t Digits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// The outline the editor's marks have: a white pen 3 wide under a black one 1.5 wide, each stroke centred
// on the shape's edge and drawn with the shape's fill, so the second fill covers the white's inner half.
constexpr double WhitePen = 3.0, BlackPen = 1.5;
constexpr int Samples = 4;  // per pixel and direction, for the edges' anti-aliasing

}  // namespace

TSheetPicture::TSheetPicture(const TBitmapImage& sheet, int scale) : FScale(scale) {
    const int rows = sheet.Height / TileSize;
    const std::uint64_t width = std::uint64_t(SheetWidth) * std::uint64_t(scale);
    const std::uint64_t height = std::uint64_t(rows) * TileSize * std::uint64_t(scale);
    if (height > INT32_MAX || TBitmapImage::StrideFor(int(width), 24) * height > MaxPixelBytes)
        throw Exception(SOutOfMemory);
    FImage.Reset(int(width), int(height), 24);
    const TTileReader reader(sheet);
    TTileColors colors;
    for (std::int32_t tile = 0; tile < rows * TilesPerRow; ++tile) {
        reader.Colors(tile, colors);
        for (int y = 0; y < TileSize; ++y) {
            const std::uint8_t* from = colors.data() + std::size_t(y) * TileSize * 3;
            for (int copy = 0; copy < scale; ++copy) {
                std::uint8_t* to = FImage.ScanLine((TTiles::TileY(tile) + y) * scale + copy) +
                                   std::size_t(TTiles::TileX(tile)) * std::size_t(scale) * 3;
                for (int x = 0; x < TileSize; ++x)
                    for (int n = 0; n < scale; ++n, to += 3) std::copy(from + 3 * x, from + 3 * x + 3, to);
            }
        }
    }
}

void TSheetPicture::Blend(int x, int y, TColor color, double alpha) {
    std::uint8_t* pixel = FImage.ScanLine(y) + std::size_t(x) * 3;
    const std::uint8_t parts[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
    for (int i = 0; i < 3; ++i) pixel[i] = std::uint8_t(std::lround(pixel[i] * (1 - alpha) + parts[i] * alpha));
}

// Whole sheet pixels, in the picture's coordinates.
void TSheetPicture::Fill(double x, double y, double width, double height, TColor color) {
    const int bottom = std::min(int((y + height) * FScale), FImage.Height);
    const int right = std::min(int((x + width) * FScale), FImage.Width);
    for (int py = int(y * FScale); py < bottom; ++py)
        for (int px = int(x * FScale); px < right; ++px) Blend(px, py, color, 1);
}

void TSheetPicture::Marks(std::int32_t tile, std::uint8_t byte, const TKindInfo& kind) {
    const double s = FScale, left = TTiles::TileX(tile) * s, top = TTiles::TileY(tile) * s;
    for (int i = 0; i < FlagCount; ++i) {
        if (!(byte & kind.Flags[i].Bit)) continue;
        const TFlagMark& look = FlagMarks[i];
        const TColor fill = RGB(look.Red, look.Green, look.Blue);
        const double cx = left + (look.X + look.Width / 2) * s, cy = top + (look.Y + look.Height / 2) * s;
        const double hx = look.Width / 2 * s, hy = look.Height / 2 * s;
        const double white = WhitePen / 2 * s, black = BlackPen / 2 * s;
        // Signed distances to the edge, negative inside: "inner" the one inside the shape, "outer" the one
        // outside, which for the square follows the pen's bevelled corners.
        auto distances = [&](double px, double py, double& inner, double& outer) {
            if (look.Round) {
                const double u = (px - cx) / hx, v = (py - cy) / hy;
                inner = outer = (std::sqrt(u * u + v * v) - 1) * std::min(hx, hy);
                return;
            }
            const double qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
            inner = std::max(qx, qy);
            outer = qx > 0 && qy > 0 ? qx + qy : inner;
        };
        const int x0 = std::max(0, int(std::floor(cx - hx - white))), x1 = int(std::ceil(cx + hx + white));
        const int y0 = std::max(0, int(std::floor(cy - hy - white))), y1 = int(std::ceil(cy + hy + white));
        for (int py = y0; py < std::min(y1, FImage.Height); ++py)
            for (int px = x0; px < std::min(x1, FImage.Width); ++px) {
                // What each sample shows, as the editor's two strokes leave it; averaged over the pixel.
                double sum[3] = {0, 0, 0};
                int covered = 0;
                for (int sy = 0; sy < Samples; ++sy)
                    for (int sx = 0; sx < Samples; ++sx) {
                        double inner, outer;
                        distances(px + (sx + 0.5) / Samples, py + (sy + 0.5) / Samples, inner, outer);
                        TColor color;
                        if (inner >= -black && outer <= black)
                            color = clBlack;
                        else if (outer <= 0 || inner < -black)
                            color = fill;
                        else if (outer <= white)
                            color = clWhite;
                        else
                            continue;
                        sum[0] += GetRValue(color), sum[1] += GetGValue(color), sum[2] += GetBValue(color);
                        ++covered;
                    }
                if (covered == 0) continue;
                const TColor mean =
                    RGB(std::uint8_t(std::lround(sum[0] / covered)), std::uint8_t(std::lround(sum[1] / covered)),
                        std::uint8_t(std::lround(sum[2] / covered)));
                Blend(px, py, mean, double(covered) / (Samples * Samples));
            }
    }
}

void TSheetPicture::Number(std::int32_t tile) {
    const std::string digits = std::to_string(tile);
    const double left = TTiles::TileX(tile), bottom = TTiles::TileY(tile) + TileSize;
    Fill(left, bottom - 7, 1 + 4 * double(digits.size()), 7, clBlack);
    for (std::size_t k = 0; k < digits.size(); ++k)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (Digits[digits[k] - '0'][row] >> (2 - col) & 1)
                    Fill(left + 1 + 4 * double(k) + col, bottom - 6 + row, 1, 1, clWhite);
}

void TSheetPicture::Frame(std::int32_t tile, TColor color) {
    const double x = TTiles::TileX(tile), y = TTiles::TileY(tile), edge = TileSize, w = 2;
    Fill(x, y, edge, w, color);
    Fill(x, y + edge - w, edge, w, color);
    Fill(x, y + w, w, edge - 2 * w, color);
    Fill(x + edge - w, y + w, w, edge - 2 * w, color);
}
