// The one conversion of our bitmaps to the screen.
#include <gtest/gtest.h>

#include <climits>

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

}  // namespace
