// A PNG imported as the sheet, as a BMP is: the import rules after the PNG's own, and damaged files
// refused before the set changes.
#include "errors.h"
#include "fixtures.h"
#include "png_bytes.h"

namespace {

// An indexed PNG (colour type 3, 8 bits) in which each 32 x 32 block holds one palette index: the
// block at column 3, row 1 holds 3 + 20 = 23. Entry i is red i, green 0, blue 255 - i, so a sheet
// that lost its palette shows.
TPngFields PaletteSheet(std::uint32_t width, std::uint32_t height) {
    TPngFields png =
        PngOf(width, height, 3, 8, [](std::uint32_t x, std::uint32_t y, int) { return (x / 32 + y / 32 * 20) & 255; });
    for (int i = 0; i < 256; ++i) png.Plte.insert(png.Plte.end(), {std::uint8_t(i), 0, std::uint8_t(255 - i)});
    return png;
}

TEST(PngImport, ThenTheImportRulesApplyAsToABmp) {
    struct Case {
        std::uint32_t Width, Height;
        std::int32_t Count;
    };
    // Count is Height / 32 * 10: 100 rows give 3 whole tile rows, so 30 tiles, and the last 4
    // pixel rows go. Widths 640 and 330 are cut to 320, and 200 gains 120 columns.
    for (const Case c : {Case{640, 64, 20}, Case{330, 100, 30}, Case{200, 64, 20}}) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        TempDir dir;
        // Named like a BMP: the signature decides.
        WriteFileBytes(dir.Path("sheet.bmp"), BuildPng(PaletteSheet(c.Width, c.Height)));
        TItemTiles tiles;
        TReadFacts facts;
        tiles.ImportBitmap(dir.Path("sheet.bmp"), &facts);
        EXPECT_TRUE(facts.Png);
        EXPECT_EQ(facts.Width, int(c.Width));
        EXPECT_EQ(facts.Height, int(c.Height));
        EXPECT_EQ(tiles.Count(), c.Count);
        const TBitmap& sheet = tiles.Bitmap();
        ASSERT_EQ(sheet.Width(), 320);
        ASSERT_EQ(sheet.Height(), c.Count / 10 * 32);
        EXPECT_EQ(sheet.BitCount(), 8);
        ASSERT_EQ(sheet.Colors().size(), 256u);
        // TRGBQuad lists blue first, so entry 5 reads 250, 0, 5.
        EXPECT_EQ(sheet.Colors()[5], (TRGBQuad{250, 0, 5, 0}));
        for (int y = 0; y < sheet.Height(); y += 7)
            for (int x = 0; x < 320; x += 5) {
                const std::uint32_t expected = std::uint32_t(x) < c.Width ? (x / 32 + y / 32 * 20) & 255 : 0;
                // Every palette entry has green 0, so exact white is not in the table. Added
                // columns are therefore compared with what the sheet's own format makes of
                // clWhite.
                if (std::uint32_t(x) < c.Width)
                    ASSERT_EQ(sheet.Image().PixelValue(x, y), expected) << x << ", " << y;
                else
                    ASSERT_EQ(sheet.Pixel(x, y), sheet.Image().Format().Held(clWhite)) << x << ", " << y;
            }
    }
}

TEST(PngImport, ADamagedPngLeavesTheSetAsItWas) {
    TempDir dir;
    WriteBmp(dir.Path("good.bmp"), 320, 96, 8);
    TTerrTiles tiles;
    tiles.ImportBitmap(dir.Path("good.bmp"));
    SetAttrs(tiles, AttrPattern(30));
    const TSetSnapshot before = Snapshot(tiles);
    const Bytes png = BuildPng(PaletteSheet(320, 64));
    // Signature and header chunk take 8 + 25 = 33 bytes, so 40 ends inside the start of the next
    // chunk. Dropping the last 12 bytes removes just the end chunk.
    for (const std::size_t cut : {std::size_t(40), png.size() / 2, png.size() - 12}) {
        SCOPED_TRACE(cut);
        WriteFileBytes(dir.Path("cut.png"), Bytes(png.begin(), png.begin() + std::ptrdiff_t(cut)));
        EXPECT_EQ(ErrorOf([&] { tiles.ImportBitmap(dir.Path("cut.png")); }), SInvalidBitmap);
        EXPECT_TRUE(SameSet(before, tiles));
    }
}

}  // namespace
