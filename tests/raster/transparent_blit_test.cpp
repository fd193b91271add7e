// DrawTransparentBitmap on its own, as a program without a window calls it: two TBitmaps, the raster
// layer and Unit1.h. Each case is checked pixel by pixel against the effect worked out here.
#include <gtest/gtest.h>

#include <string>

#include "Unit1.h"
#include "canvas.h"
#include "draw_helpers.h"

namespace {

constexpr int SrcW = 6, SrcH = 5, DstW = 10, DstH = 8;

const TColor Magenta = RGB(255, 0, 255), Navy = RGB(0, 0, 128), Green = RGB(0, 206, 33);

// A colour as a 5-5-5 pixel holds it: each channel cut to 5 bits, widened again by repeating its top bits.
TColor In555(TColor c) {
    const auto cut = [](std::uint8_t v) { return std::uint8_t((v & 0xF8) | (v >> 5)); };
    return RGB(cut(GetRValue(c)), cut(GetGValue(c)), cut(GetBValue(c)));
}

struct TBlitCase {
    std::string Name;
    int SrcBits;
    std::vector<TColor> SrcColors;  // painted in a fixed scatter; with a table, these are its entries
    int DstBits;
    int X, Y;
    TColor Key;
    TColor KeyInSource;  // the source colour that counts as the key
};

std::vector<TBlitCase> Cases() {
    const std::vector<TColor> mixed = {Magenta, clBlack, clWhite, Green, RGB(200, 100, 50), Navy};
    const std::vector<TColor> demoColors = {clBlack,        Green,           RGB(57, 24, 255),
                                            RGB(132, 0, 0), RGB(255, 24, 0), RGB(255, 214, 107)};
    std::vector<TBlitCase> cases = {
        {"no key pixel", 24, {clBlack, clWhite, Green, Navy}, 24, 2, 1, Magenta, Magenta},
        {"all key", 24, {Magenta}, 32, 3, 2, Magenta, Magenta},
        {"black that is not the key", 24, mixed, 32, 1, 1, Magenta, Magenta},
        {"key black", 24, {clBlack, clWhite, RGB(1, 0, 0), Green}, 24, 2, 2, clBlack, clBlack},
        {"key white", 24, {clWhite, clBlack, RGB(254, 255, 255), Navy}, 32, 0, 0, clWhite, clWhite},
        {"8-bit source, key nearest an entry, 32-bit destination", 8, demoColors, 32, 2, 1, RGB(128, 0, 0),
         RGB(132, 0, 0)},
        {"8-bit source, key nearest an entry, 24-bit destination", 8, demoColors, 24, 1, 2, RGB(128, 0, 0),
         RGB(132, 0, 0)},
        {"24-bit source, 32-bit destination", 24, mixed, 32, 4, 3, Navy, Navy},
        {"32-bit source, 24-bit destination", 32, mixed, 24, 4, 0, Green, Green},
        {"32-bit source, 32-bit destination", 32, mixed, 32, 0, 3, clWhite, clWhite},
        {"16-bit destination",
         24,
         {RGB(13, 200, 77), RGB(250, 3, 131), RGB(132, 0, 0), clWhite},
         16,
         2,
         2,
         RGB(132, 0, 0),
         RGB(132, 0, 0)},
    };
    const std::pair<const char*, std::pair<int, int>> outside[] = {
        {"left", {-3, 1}},      {"top", {2, -2}},         {"right", {7, 1}},          {"bottom", {2, 6}},
        {"top-left", {-2, -2}}, {"bottom-right", {8, 7}}, {"all outside", {DstW, 0}}, {"far outside", {-100, -100}},
    };
    for (const auto& [side, at] : outside)
        cases.push_back({std::string("partly outside: ") + side, 24, mixed, 32, at.first, at.second, Magenta, Magenta});
    return cases;
}

void PaintSource(TBitmap& src, const TBlitCase& c) {
    if (c.SrcBits == 8) {
        src.MutableImage().Colors = PictureTable();
        for (std::size_t i = 0; i < c.SrcColors.size(); ++i)
            ASSERT_EQ(src.Image().Colors[i].Color(), c.SrcColors[i]) << "the 8-bit cases paint the demo's entries";
    }
    Paint(src, [&](int x, int y) { return c.SrcColors[std::size_t(x * 7 + y * 5 + x * y) % c.SrcColors.size()]; });
}

TEST(DrawTransparentBitmap, MatchesThePixelEffectOnEveryCase) {
    for (const TBlitCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TBitmap src(SrcW, SrcH, c.SrcBits);
        PaintSource(src, c);
        TBitmap dest(DstW, DstH, c.DstBits);
        Paint(dest, [](int x, int y) { return RGB(std::uint8_t(20 * x), std::uint8_t(30 * y), 99); });

        HDC destDC = dest.Canvas().Handle();
        SetTextColor(destDC, RGB(1, 2, 3));  // not the defaults, so that a stray change shows
        SetBkColor(destDC, RGB(4, 5, 6));
        const HBITMAP destBitmap = GetCurrentBitmap(destDC);
        const HBITMAP srcBitmap = src.Handle();
        const std::size_t objects = GdiObjectCount();
        const auto srcBefore = Colors(src);
        const auto destBefore = Colors(dest);

        DrawTransparentBitmap(dest.Canvas().Handle(), src.Handle(), c.X, c.Y, c.Key);

        for (int y = 0; y < DstH; ++y) {
            for (int x = 0; x < DstW; ++x) {
                const int i = x - c.X, j = y - c.Y;
                const TColor d = destBefore[std::size_t(y * DstW + x)];
                TColor expected = d;
                if (i >= 0 && i < SrcW && j >= 0 && j < SrcH) {
                    const TColor s = srcBefore[std::size_t(j * SrcW + i)];
                    if (s != c.KeyInSource) expected = c.DstBits == 16 ? In555(s) : s;
                }
                ASSERT_EQ(dest.Pixel(x, y), expected) << "destination pixel " << x << "," << y;
            }
        }

        // The source is back as the destination's format holds its colours.
        for (std::size_t k = 0; k < srcBefore.size(); ++k)
            ASSERT_EQ(Colors(src)[k], c.DstBits == 16 ? In555(srcBefore[k]) : srcBefore[k]) << "source pixel " << k;
        EXPECT_EQ(&src.Image(), srcBitmap);

        EXPECT_EQ(GetTextColor(destDC), RGB(1, 2, 3));
        EXPECT_EQ(GetBkColor(destDC), RGB(4, 5, 6));
        EXPECT_EQ(GetCurrentBitmap(destDC), destBitmap);
        EXPECT_EQ(GdiObjectCount(), objects) << "every working context and bitmap is deleted";

        HDC other = CreateCompatibleDC(nullptr);
        EXPECT_NE(SelectObject(other, src.Handle()), nullptr) << "no context holds the source afterwards";
        DeleteDC(other);
    }
}

TEST(DrawTransparentBitmap, KeepsNoStateBetweenCalls) {
    // The same source and destination, keys alternating: each call acts only on its own key.
    TBitmap src(2, 1, 24);
    Paint(src, [](int x, int) { return x == 0 ? Magenta : Green; });
    TBitmap dest(2, 1, 32);
    for (int round = 0; round < 3; ++round) {
        Paint(dest, [](int, int) { return Navy; });
        DrawTransparentBitmap(dest.Canvas().Handle(), src.Handle(), 0, 0, Magenta);
        EXPECT_EQ(Colors(dest), (std::vector<TColor>{Navy, Green}));
        Paint(dest, [](int, int) { return Navy; });
        DrawTransparentBitmap(dest.Canvas().Handle(), src.Handle(), 0, 0, Green);
        EXPECT_EQ(Colors(dest), (std::vector<TColor>{Magenta, Navy}));
    }
}

TEST(DrawTransparentBitmap, TheSourceSharedWithAnotherBitmapStaysUntouchedThere) {
    // Handle() gives the drawn bitmap its own pixels, so the blackening of step 6 never reaches a bitmap
    // it was assigned from, not even for the length of the call.
    TBitmap original(3, 1, 8);
    original.MutableImage().Colors = PictureTable();
    for (int x = 0; x < 3; ++x) original.MutableImage().SetPixelValue(x, 0, std::uint32_t(x + 3));
    const auto bits = original.Image().Bits;
    TBitmap copy;
    copy.Assign(original);
    TBitmap dest(3, 1, 32);
    DrawTransparentBitmap(dest.Canvas().Handle(), copy.Handle(), 0, 0, RGB(128, 0, 0));
    EXPECT_EQ(original.Image().Bits, bits);
    EXPECT_EQ(copy.Image().Bits, bits);
    EXPECT_EQ(Colors(dest), (std::vector<TColor>{clBlack, RGB(255, 24, 0), RGB(255, 214, 107)}));
}

}  // namespace
