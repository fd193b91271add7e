// The one conversion of our bitmaps to the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "bitmap.h"
#include "screen.h"

namespace {

// An image with no columns (or no rows) converts to an image of that size at once, however many rows
// (or columns) it claims: nothing is walked for pixels that are not there.
TEST(ScreenConversion, AnImageWithoutColumnsOrRowsConvertsAtOnce) {
    struct Case {
        int Width, Height;
    } cases[] = {{0, INT_MAX}, {INT_MAX, 0}, {0, 0}};
    for (const Case& c : cases) {
        TBitmapImage image;
        image.Width = c.Width;  // the pixel buffer stays empty: there are no bytes
        image.Height = c.Height;
        const QImage out = ToQImage(image);
        EXPECT_TRUE(out.isNull()) << c.Width << " x " << c.Height;
        EXPECT_EQ(out.width() * out.height(), 0);
    }
}

TEST(ScreenConversion, ABlockTakesTheColoursInsideAndBlackOutside) {
    TBitmap bitmap(3, 2, 8);
    TBitmapImage& image = bitmap.MutableImage();
    image.Colors[5] = {10, 20, 30, 0};  // blue, green, red
    image.SetPixelValue(1, 0, 5);
    image.SetPixelValue(2, 1, 255);
    const QImage block = BlockToQImage(image, 1, -1, 4, 3);
    ASSERT_EQ(block.size(), QSize(4, 3));
    EXPECT_EQ(block.pixel(0, 0), qRgb(0, 0, 0)) << "above the bitmap";
    EXPECT_EQ(block.pixel(0, 1), qRgb(30, 20, 10));
    EXPECT_EQ(block.pixel(1, 2), qRgb(255, 255, 255));
    EXPECT_EQ(block.pixel(2, 1), qRgb(0, 0, 0)) << "right of the bitmap";
    EXPECT_EQ(block.pixel(0, 2), qRgb(0, 0, 0)) << "index 0 of the grey ramp";
}

// Every depth, both row orders, odd widths and bit fields: each pixel as the format itself reads it, with a
// short table whose missing entries read black.
TEST(ScreenConversion, EveryDepthGivesTheColoursTheFormatReads) {
    struct Case {
        int BitCount;
        bool BottomUp;
        std::uint32_t Masks[3];
        std::size_t TableSize;
    } cases[] = {{1, false, {}, 2},  {1, true, {}, 1},    {4, false, {}, 16},
                 {4, true, {}, 5},   {8, false, {}, 256}, {8, true, {}, 7},
                 {16, false, {}, 0}, {16, true, {0xF800, 0x07E0, 0x001F}, 0},
                 {24, false, {}, 0}, {24, true, {}, 0},   {32, false, {}, 0},
                 {32, true, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.BitCount) + (c.BottomUp ? " bottom-up" : " top-down"));
        TBitmap bitmap(13, 5, c.BitCount);
        TBitmapImage& image = bitmap.MutableImage();
        image.BottomUp = c.BottomUp;
        if (c.Masks[0]) {
            image.BitFields = true;
            std::copy(std::begin(c.Masks), std::end(c.Masks), image.Masks);
        }
        if (image.Indexed()) image.Colors.resize(c.TableSize);
        for (std::size_t i = 0; i < image.Colors.size(); ++i)
            image.Colors[i] = {std::uint8_t(i * 37), std::uint8_t(i * 11 + 3), std::uint8_t(255 - i), 0};
        std::uint32_t value = 0x9E3779B9;
        for (auto& byte : image.Bits) {
            value = value * 1664525 + 1013904223;
            byte = std::uint8_t(value >> 24);
        }
        const QImage block = BlockToQImage(image, 2, 1, 11, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 11; ++x) {
                const TColor expected = image.Pixel(x + 2, y + 1);
                ASSERT_EQ(block.pixel(x, y), qRgb(GetRValue(expected), GetGValue(expected), GetBValue(expected)))
                    << "at " << x << ", " << y;
            }
    }
}

}  // namespace
