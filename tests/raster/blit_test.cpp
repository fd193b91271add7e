// The blit row kernels against the per-pixel reference for every pair of formats and every raster
// operation, on random pixels, odd widths and unaligned positions; and the rules that the nine-blit
// routine relies on where a format lacks colours or carries bits outside its masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "Unit1.h"
#include "canvas.h"
#include "draw_helpers.h"

namespace {

// Wide enough that rows run through the kernels' whole-word and vector loops, not only their edges.
constexpr int W = 157, H = 6;

struct TFormat {
    const char* Name;
    std::function<void(TBitmap&)> Make;  // sets the format of a W x H bitmap
    bool Mono = false;                   // made by CreateBitmap instead
};

void Masks(TBitmap& b, int bits, std::uint32_t r, std::uint32_t g, std::uint32_t bl) {
    b.MutableImage().Reset(W, H, bits);
    b.MutableImage().BitFields = true;
    b.MutableImage().Masks[0] = r, b.MutableImage().Masks[1] = g, b.MutableImage().Masks[2] = bl;
}

void Table(TBitmap& b, int bits, std::uint32_t seed, bool duplicates) {
    b.MutableImage().Reset(W, H, bits);
    std::mt19937 random(seed);
    for (TRGBQuad& e : b.MutableImage().Colors) {
        e = {std::uint8_t(random() | 1), std::uint8_t(random()), std::uint8_t(random()), 0};  // never black
        if (duplicates && (&e - b.MutableImage().Colors.data()) % 3 == 2) e = b.MutableImage().Colors[0];
    }
}

const std::vector<TFormat>& Formats() {
    static const std::vector<TFormat> formats = {
        {"mono", {}, true},
        {"table1", [](TBitmap& b) { Table(b, 1, 1, false); }},
        {"table4", [](TBitmap& b) { Table(b, 4, 4, true); }},
        {"table8", [](TBitmap& b) { Table(b, 8, 8, true); }},
        {"rgb555", [](TBitmap& b) { b.MutableImage().Reset(W, H, 16); }},
        {"rgb565", [](TBitmap& b) { Masks(b, 16, 0xF800, 0x07E0, 0x001F); }},
        {"rgb444", [](TBitmap& b) { Masks(b, 16, 0x0F00, 0x00F0, 0x000F); }},
        {"rgb24", [](TBitmap& b) { b.MutableImage().Reset(W, H, 24); }},
        {"rgb32", [](TBitmap& b) { b.MutableImage().Reset(W, H, 32); }},
        {"bgr32", [](TBitmap& b) { Masks(b, 32, 0x0000FF, 0x00FF00, 0xFF0000); }},
        {"rgb101010", [](TBitmap& b) { Masks(b, 32, 0x3FF00000, 0x000FFC00, 0x000003FF); }},
    };
    return formats;
}

// A bitmap of a format in a context of its own, every byte random (unused bits and padding too), its rows
// kept top row first as made, or last row first as a loaded bottom-up file keeps them.
class TRandomSurface {
public:
    TRandomSurface(const TFormat& format, std::uint32_t seed, bool bottomUp = false) {
        if (format.Mono) {
            FMono = CreateBitmap(W, H, 1, 1, nullptr);
        } else {
            format.Make(FBitmap);
        }
        HBITMAP bitmap = format.Mono ? FMono : FBitmap.Handle();
        bitmap->BottomUp = bottomUp;
        std::mt19937 random(seed);
        for (auto& byte : bitmap->Bits) byte = std::uint8_t(random());
        FOld = SelectObject(DC, bitmap);
    }
    ~TRandomSurface() {
        SelectObject(DC, FOld);
        if (FMono) DeleteObject(FMono);
        DeleteDC(DC);
    }
    TBitmapImage& Image() { return *GetCurrentBitmap(DC); }

    const HDC DC = CreateCompatibleDC(nullptr);

private:
    TBitmap FBitmap;
    HBITMAP FMono = nullptr;
    HGDIOBJ FOld = nullptr;
};

struct TPlacement {
    int X, Y, W, H, SX, SY;
};

TEST(BlitKernels, EqualTheReferenceForEveryFormatPairAndOperation) {
    const std::uint32_t rops[] = {SRCCOPY, NOTSRCCOPY, SRCAND, SRCPAINT};
    // Odd widths at every bit offset of a monochrome byte, a block running off the edges, one pixel; long
    // rows whose monochrome bytes line up (after a partial first byte, or from the first) and do not.
    const TPlacement placements[] = {{3, 1, 13, 4, 5, 2},   {0, 0, W, H, 0, 0},  {7, 0, 29, 6, 1, 0},
                                     {-2, 4, 40, 9, 9, -1}, {36, 5, 1, 1, 0, 0}, {5, 0, 140, 6, 13, 1},
                                     {8, 2, 131, 3, 24, 0}, {2, 1, 150, 5, 3, 0}};
    std::uint32_t seed = 1;
    for (const TFormat& to : Formats()) {
        for (const TFormat& from : Formats()) {
            for (std::uint32_t rop : rops) {
                for (const TPlacement& p : placements) {
                    ++seed;
                    // Each row order on each side, as the seed runs through the placements.
                    const bool toBottomUp = seed & 1, fromBottomUp = seed & 2;
                    TRandomSurface fast(to, seed, toBottomUp), reference(to, seed, toBottomUp),
                        source(from, seed * 7, fromBottomUp);
                    const TPixelBuffer sourceBits = source.Image().Bits;
                    // A background colour that some source pixel has, so that masks get both bits.
                    const TColor bk = source.Image().Pixel(int(seed % W), int(seed % H));
                    SetBkColor(source.DC, bk);
                    for (HDC dc : {fast.DC, reference.DC}) {
                        SetTextColor(dc, RGB(std::uint8_t(seed), 77, 200));
                        SetBkColor(dc, RGB(10, std::uint8_t(seed * 3), 250));
                    }
                    ASSERT_TRUE(BitBlt(fast.DC, p.X, p.Y, p.W, p.H, source.DC, p.SX, p.SY, rop));
                    ASSERT_TRUE(BitBltReference(reference.DC, p.X, p.Y, p.W, p.H, source.DC, p.SX, p.SY, rop));
                    const std::string what = std::string(from.Name) + (fromBottomUp ? " (bottom-up)" : "") + " -> " +
                                             to.Name + (toBottomUp ? " (bottom-up)" : "") + ", rop " +
                                             std::to_string(rop) + ", x " + std::to_string(p.X);
                    if (to.Mono || to.Make == nullptr || fast.Image().BitCount > 8)
                        ASSERT_EQ(fast.Image().Bits, reference.Image().Bits) << what;
                    else
                        ASSERT_EQ(Colors(fast.Image()), Colors(reference.Image())) << what;
                    ASSERT_EQ(source.Image().Bits, sourceBits) << what << ": the source is only read";
                }
            }
        }
    }
}

TEST(BlitKernels, OverlappingBlocksInOneBitmapCopyAsFromASnapshot) {
    for (const TFormat& format : Formats()) {
        TRandomSurface fast(format, 5), reference(format, 5);
        ASSERT_TRUE(BitBlt(fast.DC, 2, 1, 30, 4, fast.DC, 5, 2, SRCCOPY));
        ASSERT_TRUE(BitBltReference(reference.DC, 2, 1, 30, 4, reference.DC, 5, 2, SRCCOPY));
        EXPECT_EQ(Colors(fast.Image()), Colors(reference.Image())) << format.Name;
    }
}

// ---- The nine blits where a table lacks black, or a pixel carries bits outside its masks ----

const TColor Grey = RGB(128, 128, 128), Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255), LightBlue = RGB(128, 128, 255),
             Green = RGB(0, 255, 0);

TBitmap& WithTable(TBitmap& bitmap, std::vector<TRGBQuad> table) {
    table.resize(bitmap.Image().Colors.size(), table.front());
    bitmap.MutableImage().Colors = std::move(table);
    return bitmap;
}

TRGBQuad Quad(TColor c) { return {GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

TEST(DrawTransparentBitmapTables, AKeyInATableWithoutBlackLeavesTheDestination) {
    // Step 6 blackens the key pixels of the source; with no black in the table that black must still
    // reach step 7 as black, or it is ORed into the background.
    TBitmap src(3, 1, 8);
    WithTable(src, {Quad(Grey), Quad(Red), Quad(Blue)});
    for (int x = 0; x < 3; ++x) src.MutableImage().SetPixelValue(x, 0, std::uint32_t(x));
    const TPixelBuffer srcBits = src.Image().Bits;
    TBitmap dest(3, 1, 24);
    Paint(dest, [](int, int) { return Green; });
    DrawTransparentBitmap(dest.Canvas().Handle(), src.Handle(), 0, 0, Red);
    EXPECT_EQ(Colors(dest), (std::vector<TColor>{Grey, Green, Blue}));
    EXPECT_EQ(src.Image().Bits, srcBits) << "the source gets its own indexes back";
}

TEST(DrawTransparentBitmapTables, ADestinationTableWithoutBlackTakesTheSourceColour) {
    // Step 5 cuts a black hole into the work bitmap, which has the destination's table; blue ORed into
    // that hole must stay blue, not grey | blue.
    TBitmap src(2, 1, 24);
    Paint(src, [](int x, int) { return x == 0 ? Blue : Red; });
    TBitmap dest(2, 1, 4);
    WithTable(dest, {Quad(Grey), Quad(Blue), Quad(LightBlue), Quad(Green)});
    Paint(dest, [](int, int) { return Green; });
    DrawTransparentBitmap(dest.Canvas().Handle(), src.Handle(), 0, 0, Red);
    EXPECT_EQ(Colors(dest), (std::vector<TColor>{Blue, Green}));
}

// Every source and destination form and row order, tables without black and with duplicate entries among
// them: the destination is d at key pixels and s (as the destination holds it) elsewhere, and the source
// keeps its own indexes.
TEST(DrawTransparentBitmapTables, EveryFormPairGivesThePixelEffect) {
    for (const TFormat& to : Formats()) {
        for (const TFormat& from : Formats()) {
            if (to.Mono || from.Mono) continue;  // TBitmaps only: the routine draws a TBitmap's handle
            for (int order = 0; order < 4; ++order) {
                TBitmap src, dest;
                from.Make(src);
                to.Make(dest);
                src.MutableImage().BottomUp = order & 1;
                dest.MutableImage().BottomUp = order & 2;
                std::mt19937 random(11);
                // A few colours of the source's own, so that the key occurs and the pixels repeat.
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        src.MutableImage().SetPixelValue(x, y, std::uint32_t(random() % 4) * 0x01234567u);
                for (auto& byte : dest.MutableImage().Bits) byte = std::uint8_t(random());
                const TColor key = src.Pixel(1, 1);
                const TBitmapImage destFormat = dest.Image();
                const auto srcBefore = Colors(src), destBefore = Colors(dest);
                const TPixelBuffer srcBits = src.Image().Bits;

                DrawTransparentBitmap(dest.Canvas().Handle(), src.Handle(), 2, 1, key);

                const std::string what =
                    std::string(from.Name) + " onto " + to.Name + ", order " + std::to_string(order);
                // The source is saved in the destination's format: where that holds its colours, a table
                // source gets its own indexes back, duplicate entries included.
                const bool held = std::all_of(srcBefore.begin(), srcBefore.end(),
                                              [&](TColor c) { return destFormat.Format().Held(c) == c; });
                if (src.Image().Indexed() && held) {
                    ASSERT_EQ(src.Image().Bits, srcBits) << what << ": the source gets its own indexes back";
                }
                for (int y = 0; y < H; ++y) {
                    for (int x = 0; x < W; ++x) {
                        const int i = x - 2, j = y - 1;
                        TColor expected = destBefore[std::size_t(y * W + x)];
                        if (i >= 0 && i < W && j >= 0 && j < H && srcBefore[std::size_t(j * W + i)] != key)
                            expected = destFormat.Format().Held(srcBefore[std::size_t(j * W + i)]);
                        ASSERT_EQ(dest.Pixel(x, y), expected) << what << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(DrawTransparentBitmapTables, BitsOutsideTheMasksSurviveInSourceAndAtKeyPixels) {
    struct Case {
        const char* Name;
        int Bits;
        std::uint32_t Unused;
    } cases[] = {{"32-bit top byte", 32, 0xFF000000}, {"5-5-5 bit 15", 16, 0x8000}};
    for (const Case& c : cases) {
        TBitmap src(5, 3, c.Bits), dest(7, 4, c.Bits);
        std::mt19937 random(3);
        for (auto& byte : src.MutableImage().Bits) byte = std::uint8_t(random());
        for (auto& byte : dest.MutableImage().Bits) byte = std::uint8_t(random());
        src.MutableImage().SetPixelValue(0, 0, src.Image().PixelValue(4, 2));  // the key twice at least
        const TColor key = src.Pixel(4, 2);
        const TBitmapImage srcBefore = src.Image(), destBefore = dest.Image();

        DrawTransparentBitmap(dest.Canvas().Handle(), src.Handle(), 1, 1, key);

        EXPECT_EQ(src.Image().Bits, srcBefore.Bits) << c.Name << ": the source word for word";
        int keys = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                if (srcBefore.Pixel(x, y) == key) {
                    ++keys;
                    EXPECT_EQ(dest.Image().PixelValue(x + 1, y + 1), destBefore.PixelValue(x + 1, y + 1)) << c.Name;
                }
        EXPECT_GE(keys, 2) << c.Name;
    }
}

}  // namespace
