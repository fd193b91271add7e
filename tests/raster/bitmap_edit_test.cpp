// Resizing a bitmap in its own format, and sharing pixels between bitmaps.
#include <gtest/gtest.h>

#include "bitmap.h"
#include "bmp_bytes.h"
#include "errors.h"
#include "fixture_table.h"

namespace {

// The table entry a colour is closest to; the first one on a tie.
TColor NearestEntry(const std::vector<TRGBQuad>& table, TColor color) {
    TColor best = 0;
    long bestDistance = -1;
    for (const TRGBQuad& e : table) {
        const long dr = long(GetRValue(color)) - e.Red, dg = long(GetGValue(color)) - e.Green,
                   db = long(GetBValue(color)) - e.Blue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = e.Color();
    }
    return best;
}

struct TResizeCase {
    const char* Fixture;
    int Width, Height;
};

class Resize : public testing::TestWithParam<TResizeCase> {};

TEST_P(Resize, KeepsTheTopLeftAndFillsWithWhite) {
    const TResizeCase& c = GetParam();
    const TFixture& f = *std::find_if(std::begin(Fixtures), std::end(Fixtures),
                                      [&](const TFixture& x) { return std::string(x.Name) == c.Fixture; });
    TBitmap bitmap;
    bitmap.LoadFromFile(FixturePath(c.Fixture));
    const TBitmapImage before = bitmap.Image();
    bitmap.SetSize(c.Width, c.Height);

    ASSERT_EQ(bitmap.Width(), c.Width);
    ASSERT_EQ(bitmap.Height(), c.Height);
    EXPECT_EQ(bitmap.BitCount(), before.BitCount);
    EXPECT_EQ(bitmap.Colors(), before.Colors);
    EXPECT_EQ(bitmap.Image().BitFields, before.BitFields);
    EXPECT_EQ(bitmap.Image().CoreHeader, before.CoreHeader);
    ASSERT_EQ(bitmap.Image().Bits.size(), bitmap.Image().Stride() * std::size_t(c.Height));
    const TColor white = before.Indexed() ? NearestEntry(before.Colors, clWhite) : clWhite;
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x) {
            const bool kept = x < picture::Width && y < picture::Height;
            ASSERT_EQ(bitmap.Pixel(x, y), kept ? ThroughChannels(picture::At(f.Picture, x, y), f.ChannelBits) : white)
                << "pixel " << x << ", " << y;
            if (kept) {
                ASSERT_EQ(bitmap.Image().PixelValue(x, y), before.PixelValue(x, y));
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, Resize,
                         testing::Values(TResizeCase{"rgb24.bmp", 20, 7},   // gains white columns
                                         TResizeCase{"rgb24.bmp", 5, 3},    // cut on the right and bottom
                                         TResizeCase{"rgb24.bmp", 13, 10},  // gains white rows
                                         TResizeCase{"pal8.bmp", 20, 9},    // keeps its table
                                         TResizeCase{"pal4.bmp", 16, 7},    // the odd last column shares a byte
                                         TResizeCase{"pal4.bmp", 6, 2}, TResizeCase{"pal1.bmp", 29, 8},
                                         TResizeCase{"pal1.bmp", 9, 7}, TResizeCase{"rgb555.bmp", 14, 8},
                                         TResizeCase{"bf565.bmp", 15, 7}, TResizeCase{"v5_bf32.bmp", 17, 9},
                                         TResizeCase{"core4.bmp", 320, 7},
                                         // Same row length, fewer or more rows, in either row order
                                         TResizeCase{"rgb24.bmp", 13, 4}, TResizeCase{"pal8.bmp", 14, 12},
                                         TResizeCase{"pal1.bmp", 30, 3}, TResizeCase{"topdown24.bmp", 13, 3},
                                         TResizeCase{"topdown24.bmp", 13, 11}, TResizeCase{"topdown24.bmp", 20, 5}),
                         [](const auto& info) {
                             return FixtureTestName(info.param.Fixture) + "To" + std::to_string(info.param.Width) +
                                    "x" + std::to_string(info.param.Height);
                         });

TEST(BitmapResize, SingleSidesAndZero) {
    TBitmap bitmap;
    bitmap.LoadFromFile(FixturePath("rgb24.bmp"));
    bitmap.SetWidth(320);
    EXPECT_EQ(bitmap.Width(), 320);
    EXPECT_EQ(bitmap.Height(), picture::Height);
    EXPECT_EQ(bitmap.Pixel(319, 6), clWhite);
    bitmap.SetHeight(0);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 320);
    bitmap.SetHeight(2);
    EXPECT_EQ(bitmap.Pixel(0, 1), clWhite);
}

// A file of width 0 has rows but no bytes: widening it copies nothing and fills white, padding 0.
TEST(BitmapResize, ZeroWidthFileWidensToWhite) {
    for (std::uint16_t bitCount : {24, 32}) {
        TBmpFields bmp;
        bmp.Width = 0;
        bmp.Height = 3;
        bmp.BitCount = bitCount;
        TBitmap bitmap;
        LoadBytes(bitmap, BuildBmp(bmp));
        ASSERT_EQ(bitmap.Height(), 3);
        bitmap.SetWidth(5);
        ASSERT_EQ(bitmap.Width(), 5);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap.Pixel(x, y), clWhite) << x << "," << y;
        // 24 bits: 15 bytes of pixels and one of padding in each row.
        if (bitCount == 24) {
            EXPECT_EQ(bitmap.Image().ScanLine(2)[15], 0);
        }
    }
}

// Cutting columns of a 1-bit row within the same row length leaves no old pixels in the padding.
TEST(BitmapResize, NarrowerMonochromeRowsClearWhatTheyDrop) {
    TBitmap bitmap(20, 2, 1);
    for (int x = 0; x < 20; ++x) bitmap.MutableImage().SetPixelValue(x, 1, 1);
    bitmap.SetWidth(11);
    EXPECT_EQ(bitmap.Image().ScanLine(1)[0], 0xFF);
    EXPECT_EQ(bitmap.Image().ScanLine(1)[1], 0xE0) << "bits 11 to 15 are 0";
    EXPECT_EQ(bitmap.Image().ScanLine(1)[2], 0);
}

TEST(BitmapResize, PastTheLimitFailsAndKeepsThePixels) {
    TBitmap bitmap;
    bitmap.LoadFromFile(FixturePath("rgb32.bmp"));
    const TBitmapImage before = bitmap.Image();
    try {
        bitmap.SetSize(16384, 16385);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), SOutOfMemory);
    }
    EXPECT_EQ(bitmap.Width(), before.Width);
    EXPECT_EQ(bitmap.Image().Bits, before.Bits);
}

// A channel mask as wide as the pixel: white must still be written as all ones in that channel.
TEST(BitmapResize, WholeWordMaskTakesWhite) {
    TBmpFields bmp;
    bmp.BitCount = 32;
    bmp.Compression = BiBitFields;
    bmp.Masks = {0xFFFFFFFF, 0, 0};
    bmp.Pixels = {0, 0, 0, 0};
    TBitmap bitmap;
    LoadBytes(bitmap, BuildBmp(bmp));
    bitmap.SetWidth(2);
    EXPECT_EQ(bitmap.Image().PixelValue(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.Pixel(1, 0), RGB(255, 0, 0));
}

TEST(BitmapAssign, SharesUntilOneSideChanges) {
    TBitmap a, b;
    a.LoadFromFile(FixturePath("pal8.bmp"));
    a.Transparent = true;
    a.SetTransparentColor(RGB(1, 2, 3));
    b.Assign(a);
    EXPECT_EQ(&b.Image(), &a.Image());
    EXPECT_TRUE(b.Transparent);
    EXPECT_EQ(b.TransparentColor(), RGB(1, 2, 3));

    const std::uint32_t old = a.Image().PixelValue(0, 0);
    b.MutableImage().SetPixelValue(0, 0, old ^ 1);
    EXPECT_NE(&b.Image(), &a.Image());
    EXPECT_EQ(a.Image().PixelValue(0, 0), old);
    EXPECT_EQ(b.Image().PixelValue(0, 0), old ^ 1);
    EXPECT_EQ(b.Image().PixelValue(1, 0), a.Image().PixelValue(1, 0));

    // Resizing a shared bitmap leaves the other one as it was.
    TBitmap c;
    c.Assign(a);
    c.SetSize(3, 3);
    EXPECT_EQ(a.Width(), picture::Width);
    EXPECT_EQ(a.Height(), picture::Height);

    // So does loading into one of them.
    TBitmap d;
    d.Assign(a);
    d.LoadFromFile(FixturePath("rgb24.bmp"));
    EXPECT_EQ(a.BitCount(), 8);
    EXPECT_EQ(a.Image().PixelValue(0, 0), old);
}

TEST(BitmapAssign, UnsharedBitmapChangesInPlace) {
    TBitmap a;
    a.LoadFromFile(FixturePath("rgb24.bmp"));
    const TBitmapImage* image = &a.Image();
    a.MutableImage().SetPixel(0, 0, clWhite);
    EXPECT_EQ(&a.Image(), image);
    EXPECT_EQ(a.Pixel(0, 0), clWhite);
}

// The same picture kept top row first and last row first is the same picture; one byte of difference in
// any row, padding included, is not.
TEST(BitmapImage, SameRowsLooksThroughTheRowOrder) {
    TBitmap bitmap;
    bitmap.LoadFromFile(FixturePath("rgb24.bmp"));
    const TBitmapImage& bottomUp = bitmap.Image();
    ASSERT_TRUE(bottomUp.BottomUp);
    TBitmapImage topDown = bottomUp;
    topDown.BottomUp = false;
    for (int y = 0; y < topDown.Height; ++y) std::copy_n(bottomUp.ScanLine(y), bottomUp.Stride(), topDown.ScanLine(y));
    EXPECT_TRUE(topDown.SameRows(bottomUp));
    EXPECT_TRUE(bottomUp.SameRows(topDown));
    for (int y : {0, picture::Height - 1}) {
        TBitmapImage changed = topDown;
        changed.ScanLine(y)[changed.Stride() - 1] ^= 1;  // the last padding byte
        EXPECT_FALSE(changed.SameRows(bottomUp)) << "row " << y;
    }
    // Rows without bytes compare equal whatever their order.
    TBitmapImage empty, emptyBottomUp;
    empty.Reset(0, 3, 24);
    emptyBottomUp.Reset(0, 3, 24);
    emptyBottomUp.BottomUp = true;
    EXPECT_TRUE(empty.SameRows(emptyBottomUp));
}

}  // namespace
