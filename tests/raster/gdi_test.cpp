// The device contexts and blits the transparent drawing is written against.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "draw_helpers.h"
#include "gdi.h"

namespace {

TEST(DeviceContext, StartsWithBlackTextWhiteBackgroundAndAMonochromeStockBitmap) {
    const std::size_t objects = GdiObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    // Exactly one more: the bitmap that a new context starts with adds nothing to the count.
    EXPECT_EQ(GdiObjectCount(), objects + 1);
    EXPECT_EQ(GetTextColor(dc), clBlack);
    EXPECT_EQ(GetBkColor(dc), clWhite);
    BITMAP bm{};
    ASSERT_EQ(GetObject(GetCurrentBitmap(dc), sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    // Each setter returns the colour it replaces, so these first calls give the defaults back and
    // the getters below show the new values.
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), clWhite);
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), clBlack);
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));

    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GdiObjectCount(), objects);
    // A deleted context must be recognised as such: deleting it again reports failure, and setting
    // a colour returns CLR_INVALID instead of a previous colour.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SetBkColor(dc, clBlack), CLR_INVALID);
}

TEST(DeviceContext, ABitmapLivesInOneContextAtATime) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
    HGDIOBJ stock = SelectObject(first, bitmap);
    ASSERT_NE(stock, nullptr);
    HGDIOBJ secondStock = GetCurrentBitmap(second);

    // Null means refusal, and a refused call must leave the second context with the bitmap it had.
    // The first context still holds the bitmap, as the next selection shows.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_EQ(GetCurrentBitmap(second), secondStock);
    EXPECT_EQ(SelectObject(first, bitmap), bitmap) << "selecting it again where it is changes nothing";
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap cannot be deleted";

    // Selecting the stock bitmap back releases the other one. Only then does the selection into
    // the second context, refused above, succeed.
    EXPECT_EQ(SelectObject(first, stock), bitmap);
    EXPECT_EQ(SelectObject(second, bitmap), secondStock);
    EXPECT_EQ(SelectObject(second, secondStock), bitmap);

    EXPECT_TRUE(DeleteObject(bitmap));
    // The handle is already gone, so this must report failure and not free the bitmap twice.
    EXPECT_FALSE(DeleteObject(bitmap));
    DeleteDC(first);
    DeleteDC(second);
}

TEST(DeviceContext, DeleteObjectLeavesStockAndForeignBitmapsAlone) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(DeleteObject(GetCurrentBitmap(dc)));
    TBitmap owned(2, 2, 24);
    EXPECT_FALSE(DeleteObject(owned.Handle())) << "a TBitmap's pixels belong to the TBitmap";
    EXPECT_EQ(owned.Width(), 2);
    DeleteDC(dc);

    // A context deleted while it holds a bitmap lets go of it.
    HDC holder = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(1, 1, 1, 1, nullptr);
    SelectObject(holder, mono);
    EXPECT_TRUE(DeleteDC(holder));
    // No bitmap was selected back before DeleteDC. Had the bitmap still counted as selected, this
    // delete would be refused like the one in the test above.
    EXPECT_TRUE(DeleteObject(mono));
}

TEST(DeviceContext, CreateCompatibleBitmapTakesTheFormatOfTheSelectedBitmap) {
    TSurface table(3, 3, 8);
    table.Image().Colors = PictureTable();
    TSurface masked(3, 3, 16);
    masked.Image().BitFields = true;
    // These masks give red 5, green 6 and blue 5 bits. The green mask differs from the 0x03E0 of a
    // 5-5-5 layout, so finding 0x07E0 in the new bitmap proves that the masks were copied and not
    // set to a default.
    masked.Image().Masks[0] = 0xF800, masked.Image().Masks[1] = 0x07E0, masked.Image().Masks[2] = 0x001F;
    HDC fresh = CreateCompatibleDC(nullptr);

    // The requested 5 x 2 differs from the 3 x 3 of the selected bitmaps, which separates what is
    // copied (depth, table, masks) from what the caller decides.
    HBITMAP fromTable = CreateCompatibleBitmap(table.DC, 5, 2);
    HBITMAP fromMasked = CreateCompatibleBitmap(masked.DC, 5, 2);
    HBITMAP fromFresh = CreateCompatibleBitmap(fresh, 5, 2);
    ASSERT_TRUE(fromTable && fromMasked && fromFresh);

    EXPECT_EQ(fromTable->Width, 5);
    EXPECT_EQ(fromTable->Height, 2);
    EXPECT_EQ(fromTable->BitCount, 8);
    EXPECT_EQ(fromTable->Colors, PictureTable());
    EXPECT_EQ(fromTable->Pixel(4, 1), clBlack) << "new pixels are 0";
    EXPECT_EQ(fromMasked->BitCount, 16);
    EXPECT_EQ(fromMasked->Masks[1], 0x07E0u);
    EXPECT_EQ(fromFresh->BitCount, 1) << "a fresh context holds the monochrome stock bitmap";
    // The empty table matters: blits treat a 1-bit bitmap without a table as monochrome, but one
    // with a table as a colour bitmap.
    EXPECT_TRUE(fromFresh->Colors.empty());

    // A negative size and a null context both yield null, so callers have to check the result
    // before using it.
    EXPECT_EQ(CreateCompatibleBitmap(fresh, -1, 2), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 1, 1), nullptr);
    for (HBITMAP b : {fromTable, fromMasked, fromFresh}) EXPECT_TRUE(DeleteObject(b));
    DeleteDC(fresh);
}

TEST(DeviceContext, GetObjectDescribesTheBitmap) {
    TBitmap bitmap(10, 3, 24);
    BITMAP bm;
    // Fills the structure with junk so that a field GetObject fails to write shows up, above all
    // the two that must come back as 0.
    std::memset(&bm, 0xAB, sizeof bm);
    // The result is the number of bytes written. A buffer even one byte shorter gets 0 below, not
    // a partial description.
    EXPECT_EQ(GetObject(bitmap.Handle(), sizeof bm, &bm), 24);
    EXPECT_EQ(bm.bmType, 0);
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmHeight, 3);
    // Ten pixels of 3 bytes take 30 bytes, and rows are padded to a multiple of four.
    EXPECT_EQ(bm.bmWidthBytes, 32);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(bm.bmBits, 0u);
    EXPECT_EQ(GetObject(bitmap.Handle(), sizeof bm - 1, &bm), 0);
    EXPECT_EQ(GetObject(nullptr, sizeof bm, &bm), 0);
}

TEST(DeviceContext, CreateBitmapMakesTableFreeMonochromeFromWordAlignedRows) {
    // In the top row just the highest bit of the first 0xFF is a pixel, number 16. The 15 bits
    // after it are padding, set to 1 here so that reading them as pixels would be noticed.
    const std::uint8_t rows[] = {0xA0, 0x00, 0xFF, 0xFF,   // 1010 0..., 17 pixels need two words
                                 0x00, 0x80, 0x80, 0x00};  // pixel 8 on, pixel 16 on
    HBITMAP mono = CreateBitmap(17, 2, 1, 1, rows);
    ASSERT_NE(mono, nullptr);
    EXPECT_TRUE(mono->Colors.empty());
    const std::vector<int> top = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const std::vector<int> bottom = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int x = 0; x < 17; ++x) {
        EXPECT_EQ(int(mono->PixelValue(x, 0)), top[x]) << x;
        EXPECT_EQ(int(mono->PixelValue(x, 1)), bottom[x]) << x;
    }
    DeleteObject(mono);

    HBITMAP blank = CreateBitmap(3, 3, 1, 1, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(blank->PixelValue(x, y), 0u);
    DeleteObject(blank);
    // Other formats are refused with null: here 8 bits per pixel, then two planes.
    EXPECT_EQ(CreateBitmap(3, 3, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(3, 3, 2, 1, nullptr), nullptr);
}

TEST(DeviceContext, NewBitmapsAreZeroWhenTheyReuseTheBuffersOfDeletedOnes) {
    // Large buffers are kept for reuse: a bitmap made after one of about the same size was scribbled on
    // and deleted must still start at 0, also where it is larger than the last user of the buffer.
    HDC dc = CreateCompatibleDC(nullptr);
    // A 32-bit model makes the compatible bitmaps 4 bytes per pixel, so 400 x 300 needs 480,000
    // bytes.
    TBitmap model(1, 1, 32);
    HGDIOBJ old = SelectObject(dc, model.Handle());
    // The order matters. If one buffer serves the first three sizes, 400 x 200 uses 320,000 bytes
    // of it and 400 x 290 then needs 464,000. Clearing only what the previous user occupied would
    // leave old bytes beyond 320,000.
    const int sizes[][2] = {{400, 300}, {400, 200}, {400, 290}, {1024, 1024}, {1024, 1000}, {1024, 1024}};
    for (const auto& size : sizes) {
        HBITMAP bitmap = CreateCompatibleBitmap(dc, size[0], size[1]);
        // Eight times the width at 1 bit gives 400 or 1024 bytes per row, a quarter of the colour
        // bitmap's size, so each round tries two different buffer sizes.
        HBITMAP mono = CreateBitmap(size[0] * 8, size[1], 1, 1, nullptr);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(mono, nullptr);
        for (HBITMAP b : {bitmap, mono}) {
            // Bits must hold the rows and nothing more; otherwise the scan and the scribbling
            // below would not cover exactly the bitmap's own bytes.
            ASSERT_EQ(b->Bits.size(), b->Stride() * std::size_t(b->Height));
            EXPECT_TRUE(std::all_of(b->Bits.begin(), b->Bits.end(), [](std::uint8_t v) { return v == 0; }))
                << size[0] << " x " << size[1] << ", " << b->BitCount << " bits";
            // Leaves a nonzero pattern in the buffer just before it is released, so a later bitmap
            // that gets it uncleared fails the check above.
            std::memset(b->Bits.data(), 0xA5, b->Bits.size());
            EXPECT_TRUE(DeleteObject(b));
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
}
// --- conversion rules ---

TEST(BitBltConversion, ColourToMonochromeMarksPixelsOfTheSourceBackgroundColour) {
    TSurface src(3, 1, 24);
    // The second colour differs from the first by one step of blue, so a tolerant comparison would
    // wrongly mark it too.
    const TColor colors[] = {RGB(10, 20, 30), RGB(10, 20, 31), clWhite};
    src.Paint([&](int x, int) { return colors[x]; });
    auto mask = TSurface::Mono(3, 1);

    // The colour to look for is set on the source context; pixels equal to it become 1, which is
    // white in the mask, and the others become 0.
    SetBkColor(src.DC, RGB(10, 20, 30));
    ASSERT_TRUE(BitBlt(mask->DC, 0, 0, 3, 1, src.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(Colors(mask->Image()), (std::vector<TColor>{clWhite, clBlack, clBlack}));

    SetBkColor(src.DC, clWhite);  // the default: white pixels give 1
    BitBlt(mask->DC, 0, 0, 3, 1, src.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(mask->Image()), (std::vector<TColor>{clBlack, clBlack, clWhite}));
}

TEST(BitBltConversion, ATableSourceMatchesItsEntryNearestTheBackgroundByColour) {
    // Index 3 repeats index 1's colour: both must match, whatever index the nearest search returns.
    TSurface src(4, 1, 8);
    // Entries are given as blue, green, red, so these are black and reds of 132, 200 and again
    // 132.
    src.Image().Colors = {{0, 0, 0, 0}, {0, 0, 132, 0}, {0, 0, 200, 0}, {0, 0, 132, 0}};
    for (int x = 0; x < 4; ++x) src.Image().SetPixelValue(x, 0, std::uint32_t(x));
    auto mask = TSurface::Mono(4, 1);
    const TColor W = clWhite, B = clBlack;
    // The distances decide each case. 170 is 38 from 132 but 30 from 200, so entry 2 wins; 166 is
    // 34 from both, so the earlier entry does; 20 is nearest to black. The chosen entry's colour
    // is then compared, which is why pixels 1 and 3 match together.
    struct Case {
        TColor bk;
        std::vector<TColor> expected;
    } cases[] = {
        {RGB(128, 0, 0), {B, W, B, W}},                                  // not in the table; nearest is RGB(132,0,0)
        {RGB(132, 0, 0), {B, W, B, W}}, {RGB(170, 0, 0), {B, B, W, B}},  // nearer to 200 than to 132
        {RGB(166, 0, 0), {B, W, B, W}},                                  // as near to both: the first entry wins
        {RGB(20, 0, 0), {W, B, B, B}},
    };
    for (const Case& c : cases) {
        SetBkColor(src.DC, c.bk);
        BitBlt(mask->DC, 0, 0, 4, 1, src.DC, 0, 0, SRCCOPY);
        EXPECT_EQ(Colors(mask->Image()), c.expected) << std::hex << c.bk;
    }
}

TEST(BitBltConversion, A1BitBitmapWithATableIsAColourBitmap) {
    TSurface src(2, 1, 1);
    src.Image().Colors = {{0, 0, 255, 0}, {255, 0, 0, 0}};  // red, blue
    src.Image().SetPixelValue(1, 0, 1);
    TSurface dst(2, 1, 24);
    SetTextColor(dst.DC, RGB(1, 1, 1));
    SetBkColor(dst.DC, RGB(2, 2, 2));
    BitBlt(dst.DC, 0, 0, 2, 1, src.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(dst.Image()), (std::vector<TColor>{RGB(255, 0, 0), RGB(0, 0, 255)}))
        << "its table gives the colours, not the destination's text and background";

    auto mask = TSurface::Mono(2, 1);
    // Neither entry has this colour, but blue is nearest, so pixel 1 turns white: a 1-bit table
    // follows the same rule as an 8-bit one.
    SetBkColor(src.DC, RGB(0, 0, 250));
    BitBlt(mask->DC, 0, 0, 2, 1, src.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(mask->Image()), (std::vector<TColor>{clBlack, clWhite}));
}

TEST(BitBltConversion, A16BitSourceComparesInItsOwnFormat) {
    TSurface src(3, 1, 16);  // 5-5-5
    // Five bits keep the value divided by 8: 132 and 135 become 16, 136 becomes 17, and the 7s
    // become 0. Widening 10000 repeats its top bits as 10000100, which is 132.
    const TColor colors[] = {RGB(132, 0, 0), RGB(135, 7, 7), RGB(136, 0, 0)};
    src.Paint([&](int x, int) { return colors[x]; });
    EXPECT_EQ(src.Image().Pixel(1, 0), RGB(132, 0, 0)) << "5 bits widen by repeating their top bits";
    auto mask = TSurface::Mono(3, 1);

    // The background is cut to five bits as well. Compared as 8-bit values, 128 and 132 would
    // differ and no pixel would match.
    SetBkColor(src.DC, RGB(128, 0, 0));  // 16 in 5 bits, like 132 and 135
    BitBlt(mask->DC, 0, 0, 3, 1, src.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(mask->Image()), (std::vector<TColor>{clWhite, clWhite, clBlack}));
    SetBkColor(src.DC, RGB(143, 0, 0));  // 17
    BitBlt(mask->DC, 0, 0, 3, 1, src.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(mask->Image()), (std::vector<TColor>{clBlack, clBlack, clWhite}));
}

TEST(BitBltConversion, MonochromeToColourTakesTheDestinationContextsColours) {
    const std::uint8_t bits[] = {0x40, 0};  // 0 1 0
    HBITMAP mono = CreateBitmap(3, 1, 1, 1, bits);
    HDC monoDC = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDC, mono);
    SetTextColor(monoDC, RGB(9, 9, 9));  // the source context's colours play no part
    SetBkColor(monoDC, RGB(8, 8, 8));

    TSurface deep(3, 1, 32);
    SetTextColor(deep.DC, RGB(0, 206, 33));
    SetBkColor(deep.DC, RGB(57, 24, 255));
    // Bits of 0 take the text colour and bits of 1 the background colour, both from the
    // destination context, so 0 1 0 gives text, background, text.
    BitBlt(deep.DC, 0, 0, 3, 1, monoDC, 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(deep.Image()), (std::vector<TColor>{RGB(0, 206, 33), RGB(57, 24, 255), RGB(0, 206, 33)}));

    TSurface table(3, 1, 8);
    table.Image().Colors = PictureTable();
    SetTextColor(table.DC, RGB(250, 30, 5));  // nearest: index 4
    SetBkColor(table.DC, RGB(0, 0, 0));
    // The two colours end up as table indexes: red 4 for the 0 bits and black 0 for the 1 bit.
    BitBlt(table.DC, 0, 0, 3, 1, monoDC, 0, 0, SRCCOPY);
    EXPECT_EQ(table.Image().PixelValue(0, 0), 4u);
    EXPECT_EQ(table.Image().PixelValue(1, 0), 0u);

    // The bitmap must leave its context before DeleteObject, which refuses a selected one.
    SelectObject(monoDC, old);
    DeleteDC(monoDC);
    DeleteObject(mono);
}

TEST(BitBltConversion, ColourToColourConvertsIntoTheDestinationsFormat) {
    TSurface src(3, 1, 24);
    const TColor colors[] = {RGB(135, 3, 250), RGB(130, 0, 0), RGB(255, 255, 255)};
    src.Paint([&](int x, int) { return colors[x]; });

    TSurface table(3, 1, 8);
    table.Image().Colors = PictureTable();
    BitBlt(table.DC, 0, 0, 3, 1, src.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(table.Image().PixelValue(1, 0), 3u);
    EXPECT_EQ(table.Image().PixelValue(2, 0), 6u) << "entries 6 to 255 are all white: the first wins";

    TSurface high(3, 1, 16);
    BitBlt(high.DC, 0, 0, 3, 1, src.DC, 0, 0, SRCCOPY);
    // 135, 3 and 250 are cut to 16, 0 and 31, which widen to 132, 0 and 255; 130 also becomes 16
    // and so comes back as 132.
    EXPECT_EQ(Colors(high.Image()), (std::vector<TColor>{RGB(132, 0, 255), RGB(132, 0, 0), clWhite}));

    // While selected, the table bitmap keeps the colours blits gave it: a copy out of it gives those.
    TSurface deep(3, 1, 32);
    BitBlt(deep.DC, 0, 0, 3, 1, table.DC, 0, 0, SRCCOPY);
    // The middle pixel shows the difference: its entry is RGB(132, 0, 0), yet the copy returns the
    // RGB(130, 0, 0) that was blitted in.
    EXPECT_EQ(Colors(deep.Image()), Colors(src.Image()));

    // Selected afresh, it is its entries.
    TSurface fresh(3, 1, 8);
    fresh.Image().Colors = PictureTable();
    // Writes indexes 1, 3 and 5 straight into the image, so there are no colours from an earlier
    // blit to return.
    for (int x = 0; x < 3; ++x) fresh.Image().SetPixelValue(x, 0, std::uint32_t(x * 2 + 1));
    BitBlt(deep.DC, 0, 0, 3, 1, fresh.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(deep.Image()), Colors(fresh.Image())) << "table colours arrive exactly";
}

TEST(BitBltRops, CombineColoursNeverTableIndexes) {
    // The demo's table: green is index 1 and yellow index 5. Combining indexes with white (the nearest
    // entry is 6) would turn them into 0 (black) and 4 (red).
    TSurface picture(2, 1, 8);
    picture.Image().Colors = PictureTable();
    picture.Image().SetPixelValue(0, 0, 1);
    picture.Image().SetPixelValue(1, 0, 5);
    auto ones = TSurface::Mono(2, 1);
    ones->Paint([](int, int) { return clWhite; });

    // The ones become white through the default background of the picture's context, and white AND
    // any colour is that colour, so both pixels must stay as they are.
    BitBlt(picture.DC, 0, 0, 2, 1, ones->DC, 0, 0, SRCAND);
    EXPECT_EQ(picture.Image().PixelValue(0, 0), 1u);
    EXPECT_EQ(picture.Image().PixelValue(1, 0), 5u);

    TSurface white(2, 1, 24);
    white.Paint([](int, int) { return clWhite; });
    BitBlt(white.DC, 0, 0, 2, 1, picture.DC, 0, 0, SRCAND);
    EXPECT_EQ(Colors(white.Image()), (std::vector<TColor>{RGB(0, 206, 33), RGB(255, 214, 107)}));
}

TEST(BitBltRops, EachOperationOnColourPixels) {
    // Each channel is combined bit by bit. For red, 0x12 AND 0xF0 is 0x10, 0x12 OR 0xF0 is 0xF2,
    // and 0x12 inverted is 0xED.
    const TColor s = RGB(0x12, 0x34, 0x56), d = RGB(0xF0, 0x0F, 0x55);
    struct Case {
        std::uint32_t rop;
        TColor expected;
    } cases[] = {
        {SRCCOPY, s},
        {NOTSRCCOPY, RGB(0xED, 0xCB, 0xA9)},
        {SRCAND, RGB(0x10, 0x04, 0x54)},
        {SRCPAINT, RGB(0xF2, 0x3F, 0x57)},
    };
    TSurface src(1, 1, 24);
    src.Paint([&](int, int) { return s; });
    for (int depth : {24, 32}) {
        for (const Case& c : cases) {
            // SRCAND and SRCPAINT read the old pixel, so each case starts from a newly painted
            // destination.
            TSurface dst(1, 1, depth);
            dst.Paint([&](int, int) { return d; });
            ASSERT_TRUE(BitBlt(dst.DC, 0, 0, 1, 1, src.DC, 0, 0, c.rop));
            EXPECT_EQ(dst.Image().Pixel(0, 0), c.expected) << depth << " bits, rop " << std::hex << c.rop;
        }
    }
}

// A monochrome source is compared with its context's background colour like any other source: with the
// default white it copies its bits, with black (or a colour nearest black) it inverts them.
TEST(BitBltRops, MonochromeToMonochromeComparesWithTheSourceBackground) {
    const std::uint8_t srcBits[] = {0xC0, 0};  // 1 1 0 0
    const std::uint8_t dstBits[] = {0xA0, 0};  // 1 0 1 0
    struct Case {
        TColor bk;
        std::uint32_t rop;
        std::vector<TColor> expected;
    };
    const TColor W = clWhite, B = clBlack;
    // The comparison gives the source bits first, then the operation combines them with 1 0 1 0.
    // White yields 1 1 0 0, so SRCAND gives 1 0 0 0 and SRCPAINT 1 1 1 0. Black yields 0 0 1 1, so
    // they give 0 0 1 0 and 1 0 1 1.
    const Case cases[] = {
        {clWhite, SRCCOPY, {W, W, B, B}},  {clWhite, NOTSRCCOPY, {B, B, W, W}},   {clWhite, SRCAND, {W, B, B, B}},
        {clWhite, SRCPAINT, {W, W, W, B}}, {RGB(1, 2, 3), SRCCOPY, {B, B, W, W}}, {clBlack, NOTSRCCOPY, {W, W, B, B}},
        {clBlack, SRCAND, {B, B, W, B}},   {clBlack, SRCPAINT, {W, B, W, W}},
    };
    HBITMAP srcMono = CreateBitmap(4, 1, 1, 1, srcBits);
    HDC srcDC = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSrc = SelectObject(srcDC, srcMono);
    for (const Case& c : cases) {
        SetBkColor(srcDC, c.bk);
        HBITMAP dstMono = CreateBitmap(4, 1, 1, 1, dstBits);
        HDC dstDC = CreateCompatibleDC(nullptr);
        HGDIOBJ oldDst = SelectObject(dstDC, dstMono);
        SetTextColor(dstDC, RGB(4, 5, 6));  // the destination's colours do not enter
        BitBlt(dstDC, 0, 0, 4, 1, srcDC, 0, 0, c.rop);
        EXPECT_EQ(Colors(*dstMono), c.expected) << std::hex << c.bk << " " << c.rop;
        SelectObject(dstDC, oldDst);
        DeleteDC(dstDC);
        DeleteObject(dstMono);
    }
    SelectObject(srcDC, oldSrc);
    DeleteDC(srcDC);
    DeleteObject(srcMono);
}

// --- clipping ---

TEST(BitBlt, ClipsToBothSurfaces) {
    struct Case {
        int x, y, w, h, sx, sy;
    } cases[] = {
        {2, 1, 3, 2, 0, 0},              // inside
        {-2, 1, 4, 2, 0, 0},             // off the destination's left
        {1, -1, 3, 3, 0, 0},             // top
        {4, 1, 4, 2, 0, 0},              // right
        {1, 3, 3, 4, 0, 0},              // bottom
        {-1, -1, 9, 7, 0, 0},            // every side
        {0, 0, 4, 3, -2, -1},            // off the source's top-left
        {0, 0, 6, 5, 2, 1},              // past the source's bottom-right
        {9, 0, 2, 2, 0, 0},              // nothing inside
        {1, 1, -2, 2, 0, 0},             // negative width draws nothing
        {INT_MIN, 0, INT_MAX, 4, 0, 0},  // positions at the ends of the int range must not wrap
        {INT_MAX, 0, INT_MAX, 4, 0, 0},
        {0, 0, 6, 4, INT_MIN, 0},
        {2, 1, INT_MAX, INT_MAX, 0, 0},
    };
    TSurface src(4, 3, 24);
    // Red encodes the column and green the row, so a pixel fetched from the wrong place never
    // equals the expected one.
    src.Paint([](int x, int y) { return RGB(std::uint8_t(100 + x), std::uint8_t(200 + y), 7); });
    for (const Case& c : cases) {
        TSurface dst(6, 4, 24);
        dst.Paint([](int, int) { return clBlack; });
        // A blit that is clipped away entirely, or has a negative width, still reports success.
        ASSERT_TRUE(BitBlt(dst.DC, c.x, c.y, c.w, c.h, src.DC, c.sx, c.sy, SRCCOPY));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Uses 64 bits because x - INT_MIN does not fit in an int, and the expected result
                // must not wrap either.
                const std::int64_t i = std::int64_t(x) - c.x, j = std::int64_t(y) - c.y, fx = c.sx + i, fy = c.sy + j;
                // A pixel changes only if it lies in the block and its source lies in the 4 x 3
                // bitmap. For the block at (-2, 1), pixel (0, 1) has i = 2 and j = 0, so it shows
                // source pixel (2, 0).
                const bool copied = i >= 0 && i < c.w && j >= 0 && j < c.h && fx >= 0 && fx < 4 && fy >= 0 && fy < 3;
                const TColor expected = copied ? src.Image().Pixel(int(fx), int(fy)) : clBlack;
                EXPECT_EQ(dst.Image().Pixel(x, y), expected) << "blit at " << c.x << "," << c.y << " from " << c.sx
                                                             << "," << c.sy << "; pixel " << x << "," << y;
            }
        }
    }
}

TEST(BitBlt, CopiesOverlappingBlocksWithinOneBitmap) {
    TSurface s(5, 1, 24);
    s.Paint([](int x, int) { return RGB(std::uint8_t(x + 1), 0, 0); });
    // Columns 0 to 3 move to 1 to 4. A plain left-to-right copy would read pixels it had just
    // overwritten and spread the first one along the whole row.
    BitBlt(s.DC, 1, 0, 4, 1, s.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(Colors(s.Image()),
              (std::vector<TColor>{RGB(1, 0, 0), RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0)}));
}

TEST(BitBlt, RefusesUnknownOperationsAndDeadContexts) {
    TSurface a(1, 1, 24), b(1, 1, 24);
    EXPECT_FALSE(BitBlt(a.DC, 0, 0, 1, 1, b.DC, 0, 0, 0x00AA0029));
    HDC dead = CreateCompatibleDC(nullptr);
    // The handle value is kept on purpose, to be tried as source and as destination: both must
    // fail with false.
    DeleteDC(dead);
    EXPECT_FALSE(BitBlt(a.DC, 0, 0, 1, 1, dead, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dead, 0, 0, 1, 1, a.DC, 0, 0, SRCCOPY));
    EXPECT_FALSE(TransparentBlt(a.DC, 0, 0, 1, 1, dead, 0, 0, clBlack));
}

TEST(TransparentBlt, LeavesPixelsOfTheKeyAndCopiesTheRestClipped) {
    TSurface src(3, 2, 8);
    src.Image().Colors = PictureTable();
    const std::uint32_t indexes[2][3] = {{3, 1, 0}, {5, 3, 3}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) src.Image().SetPixelValue(x, y, indexes[y][x]);
    TSurface dst(4, 2, 32);
    const TColor ground = RGB(9, 8, 7);
    dst.Paint([&](int, int) { return ground; });

    // The key is not in the table and stands for its nearest entry, index 3, so those three pixels
    // keep the ground. Indexes 1, 0 and 5 arrive as green, black and yellow, one column to the
    // right.
    ASSERT_TRUE(TransparentBlt(dst.DC, 1, 0, 3, 2, src.DC, 0, 0, RGB(128, 0, 0)));
    EXPECT_EQ(Colors(dst.Image()), (std::vector<TColor>{ground, ground, RGB(0, 206, 33), clBlack,  //
                                                        ground, RGB(255, 214, 107), ground, ground}));

    // Restores the ground, since pixels left by the first call would look as if the second had
    // drawn them.
    dst.Paint([&](int, int) { return ground; });
    // At (2, 1) just source pixels (0, 0) and (1, 0) fit. Index 3 is drawn this time because it no
    // longer matches the key, and the black pixel itself falls off the right edge.
    TransparentBlt(dst.DC, 2, 1, 3, 2, src.DC, 0, 0, clBlack);  // black is the key now; the rest is clipped
    EXPECT_EQ(Colors(dst.Image()), (std::vector<TColor>{ground, ground, ground, ground,  //
                                                        ground, ground, RGB(132, 0, 0), RGB(0, 206, 33)}));
}

}  // namespace
