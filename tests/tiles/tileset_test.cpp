// The tile set: counts, attribute bytes and importing a BMP as the sheet.
#include <climits>

#include "errors.h"
#include "fixtures.h"
#include "streams.h"

namespace {

TEST(TileSet, NewSetIsEmpty) {
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        const auto tiles = kind.Make();
        EXPECT_EQ(tiles->ClassName(), kind.Name);
        EXPECT_EQ(tiles->Count(), 0);
        EXPECT_EQ(tiles->RowCount(), 0);
        // The column count is 10 even with no tiles, while the row count follows Count.
        EXPECT_EQ(tiles->ColCount(), 10);
        EXPECT_EQ(tiles->Bitmap().Width(), 0);
        EXPECT_EQ(tiles->Bitmap().Height(), 0);
    }
}

// Tiles lie ten to a row, 32 pixels each way: x is Index % 10 * 32 and y is Index / 10 * 32. Tile
// 13 is column 3 of row 1, so 96, 32; tile 399 is column 9 of row 39, so 288, 1248.
TEST(TileSet, TileGeometry) {
    struct Case {
        int Index, X, Y;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{9, 288, 0}, Case{10, 0, 32}, Case{13, 96, 32}, Case{399, 288, 1248}}) {
        EXPECT_EQ(TTiles::TileX(c.Index), c.X) << "tile " << c.Index;
        EXPECT_EQ(TTiles::TileY(c.Index), c.Y) << "tile " << c.Index;
    }
}

// The steps share one set on purpose: growing after a shrink must clear the entries it adds, or
// the 3 dropped at count 2 would show again at count 4.
TEST(TileSet, SetCountKeepsBytesByIndexAndZeroesNewOnes) {
    TTerrTiles tiles;
    tiles.SetCount(3);
    SetAttrs(tiles, {1, 2, 3});
    tiles.SetCount(5);
    EXPECT_EQ(AttrsOf(tiles), (Bytes{1, 2, 3, 0, 0}));
    tiles.SetCount(2);
    EXPECT_EQ(AttrsOf(tiles), (Bytes{1, 2}));
    // Dropped entries do not come back.
    tiles.SetCount(4);
    EXPECT_EQ(AttrsOf(tiles), (Bytes{1, 2, 0, 0}));
    tiles.SetCount(0);
    EXPECT_EQ(tiles.Count(), 0);
    tiles.SetCount(1);
    EXPECT_EQ(AttrsOf(tiles), (Bytes{0}));
}

TEST(TileSet, SetCountRefusalsLeaveTheSetAlone) {
    struct Case {
        std::int32_t Count;
        const char* Message;
    };
    // Negative counts are range errors, while counts above MaxPixelBytes are reported as out of
    // memory; MaxPixelBytes + 1 is the first value past that limit.
    const Case cases[] = {
        {-1, SRangeError},
        {INT_MIN, SRangeError},
        {INT_MAX, SOutOfMemory},
        {std::int32_t(MaxPixelBytes + 1), SOutOfMemory},
    };
    for (const TKind& kind : Kinds())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.Name) + " count " + std::to_string(c.Count));
            const auto tiles = kind.Make();
            // No sheet is imported here: SetCount changes the attribute entries and does not make
            // tile rows in the bitmap.
            tiles->SetCount(20);
            SetAttrs(*tiles, AttrPattern(20));
            const TSetSnapshot before = Snapshot(*tiles);
            EXPECT_EQ(ErrorOf([&] { tiles->SetCount(c.Count); }), c.Message);
            EXPECT_TRUE(SameSet(before, *tiles));
        }
}

TEST(TileSet, AttrStreamsReadUpToCountAndWriteCount) {
    TItemTiles tiles;
    tiles.SetCount(4);
    // Start from values that neither stream contains, so entries the short read did not reach can
    // be told from ones it cleared.
    SetAttrs(tiles, {9, 9, 9, 9});
    // A stream two bytes short: the last two entries keep their values.
    TMemoryStream shortStream(Bytes{0xFC, 0x03});
    tiles.ReadAttrs(shortStream);
    EXPECT_EQ(AttrsOf(tiles), (Bytes{0xFC, 0x03, 9, 9}));

    // Reading stops at Count and leaves the rest for the next reader.
    TMemoryStream longStream(Bytes{1, 2, 3, 4, 5, 6});
    tiles.ReadAttrs(longStream);
    EXPECT_EQ(AttrsOf(tiles), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(longStream.Position(), 4u);

    // The output is the bare attribute bytes, one for each tile, with no length in front. A reader
    // has to know Count beforehand.
    TMemoryStream out;
    tiles.WriteAttrs(out);
    EXPECT_EQ(out.Data(), (Bytes{1, 2, 3, 4}));
}

// Expected results for one source size: Count is Height / 32 * 10 and SheetHeight is Height / 32 *
// 32, both with whole-number division. Height 100 gives 30 tiles and 96 rows; height 31 gives 0
// and 0.
struct ImportCase {
    int Width, Height, BitCount;
    int Count, SheetHeight;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter in its output, so it
// has to stay in the same namespace as ImportCase.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.Width << " x " << c.Height << " x " << c.BitCount; }

class Import : public ::testing::TestWithParam<ImportCase> {};

TEST_P(Import, MakesWholeRowsOfTenTiles320Wide) {
    const ImportCase c = GetParam();
    TempDir dir;
    const auto source = PatternBitmap(c.Width, c.Height, c.BitCount);
    const std::string path = dir.Path("sheet.bmp");
    WriteFileBytes(path, BmpBytes(*source));

    TTerrTiles tiles;
    tiles.ImportBitmap(path);
    EXPECT_EQ(tiles.Count(), c.Count);
    // The set was new before the import, so there were no earlier attribute bytes to keep and each
    // new tile starts at 0.
    EXPECT_EQ(AttrsOf(tiles), Bytes(std::size_t(c.Count), 0));
    EXPECT_EQ(tiles.RowCount(), c.Count / 10);
    const TBitmap& sheet = tiles.Bitmap();
    ASSERT_EQ(sheet.Width(), 320);
    ASSERT_EQ(sheet.Height(), c.SheetHeight);
    EXPECT_EQ(sheet.BitCount(), c.BitCount);

    // The top left of the image stays; columns added on the right are white.
    const TBitmapImage& image = sheet.Image();
    // Count the wrong pixels and check once at the end: a bad import then gives one failure rather
    // than up to 320 * 96 = 30720 of them.
    int wrong = 0;
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < 320; ++x) {
            // Inside the source the stored pixel values must match, which for palette depths means
            // the indexes. Past its right edge there is no source pixel to read, so the colour
            // itself is compared with white.
            const bool same =
                x < c.Width ? image.PixelValue(x, y) == source->Image().PixelValue(x, y) : image.Pixel(x, y) == clWhite;
            wrong += same ? 0 : 1;
        }
    EXPECT_EQ(wrong, 0);
}

// The cases without a remark vary the depth as well: 200 x 32 x 4 widens a single tile row, 330 x
// 96 x 16 loses 10 columns, and 320 x 70 x 32 loses the 6 rows below its second tile row.
INSTANTIATE_TEST_SUITE_P(TileSet, Import,
                         ::testing::Values(ImportCase{320, 100, 24, 30, 96},  // rows below the last tile row go
                                           ImportCase{200, 64, 24, 20, 64},   // gains white columns
                                           ImportCase{640, 64, 24, 20, 64},   // keeps the left half
                                           ImportCase{320, 31, 24, 0, 0},     // no whole row
                                           ImportCase{320, 64, 1, 20, 64}, ImportCase{200, 32, 4, 10, 32},
                                           ImportCase{330, 96, 16, 30, 96}, ImportCase{320, 70, 32, 20, 64}),
                         [](const auto& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores, hence "320x100x24". Two cases with the same size and
                             // depth would clash even if their expected results differed.
                             const ImportCase& c = info.param;
                             return std::to_string(c.Width) + "x" + std::to_string(c.Height) + "x" +
                                    std::to_string(c.BitCount);
                         });

TEST(TileSet, ImportKeepsAnEightBitSheetWithItsOwnTableAndSavesItSo) {
    TempDir dir;
    auto source = PatternBitmap(320, 64, 8);
    // With the default grey ramp, an import or a load that rebuilt the table instead of keeping it
    // would go unnoticed.
    source->MutableImage().Colors = OwnColorTable();
    WriteFileBytes(dir.Path("own.bmp"), BmpBytes(*source));

    TTerrTiles tiles;
    tiles.ImportBitmap(dir.Path("own.bmp"));
    EXPECT_TRUE(SameImage(source->Image(), tiles.Bitmap().Image()));

    tiles.SaveToFile(dir.Path("own.tia"));
    const Bytes archive = ReadFileBytes(dir.Path("own.tia"));
    // Bits per pixel of the embedded info header: 47 + 28.
    ASSERT_GT(archive.size(), 77u);
    // The sheet starts at 47: 13 signature bytes, 10 for the kind name, 4 for the count and 20
    // attribute bytes. The depth lies 14 + 14 = 28 bytes into the BMP, low byte first, so a
    // different kind name or tile count would move this offset.
    EXPECT_EQ(archive[75] | archive[76] << 8, 8);
    TTerrTiles loaded;
    loaded.LoadFromFile(dir.Path("own.tia"));
    EXPECT_TRUE(SameImage(source->Image(), loaded.Bitmap().Image()));
}

TEST(TileSet, ImportKeepsAttributeBytesByIndex) {
    TempDir dir;
    WriteBmp(dir.Path("30.bmp"), 320, 96, 24);
    WriteBmp(dir.Path("400.bmp"), 320, 40 * 32, 8);
    WriteBmp(dir.Path("20.bmp"), 320, 64, 24);

    TItemTiles tiles;
    tiles.ImportBitmap(dir.Path("30.bmp"));
    const Bytes flags = AttrPattern(30);
    SetAttrs(tiles, flags);

    // Growing from 30 to 400 tiles (40 rows of ten) must keep the first 30 bytes and set the other
    // 370 to 0.
    tiles.ImportBitmap(dir.Path("400.bmp"));
    ASSERT_EQ(tiles.Count(), 400);
    Bytes expected = flags;
    expected.resize(400, 0);
    EXPECT_EQ(AttrsOf(tiles), expected);

    // Shrinking keeps the first 20 bytes, counted from index 0, whatever the new image shows.
    tiles.ImportBitmap(dir.Path("20.bmp"));
    ASSERT_EQ(tiles.Count(), 20);
    expected.resize(20);
    EXPECT_EQ(AttrsOf(tiles), expected);
}

// A file of zero bytes is no error, unlike one that ends inside its headers: the import succeeds
// and replaces the old sheet by one that is 320 wide and 0 high.
TEST(TileSet, ImportOfAnEmptyFileLeavesNoTiles) {
    TempDir dir;
    WriteBmp(dir.Path("20.bmp"), 320, 64, 24);
    WriteFileBytes(dir.Path("empty.bmp"), {});

    TTerrTiles tiles;
    tiles.ImportBitmap(dir.Path("20.bmp"));
    tiles.ImportBitmap(dir.Path("empty.bmp"));
    EXPECT_EQ(tiles.Count(), 0);
    EXPECT_EQ(tiles.RowCount(), 0);
    EXPECT_EQ(tiles.Bitmap().Width(), 320);
    EXPECT_EQ(tiles.Bitmap().Height(), 0);

    // The set can still take a real sheet afterwards.
    tiles.ImportBitmap(dir.Path("20.bmp"));
    EXPECT_EQ(tiles.Count(), 20);
}

// A 54-byte file zero pixels wide with the largest height: it reads at once, but 320 columns of it would
// need 2 GiB. The refusal comes before anything of the set changes, so a save afterwards writes the set
// as it was and that archive loads.
TEST(TileSet, ImportRefusesASheetThatCouldNotBeMadeTilesWithinThePixelLimit) {
    // Width 0 makes each row 0 bytes long, so the file is complete with 14 + 40 header bytes and
    // no pixels, and the size only becomes a problem once the sheet is widened to 320.
    const Bytes header = ZeroWidthBmp(0x7FFFFFFF);
    ASSERT_EQ(header.size(), 54u);
    TempDir dir;
    WriteFileBytes(dir.Path("tall.bmp"), header);
    WriteBmp(dir.Path("sheet.bmp"), 320, 64, 8);
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        const auto tiles = kind.Make();
        tiles->ImportBitmap(dir.Path("sheet.bmp"));
        SetAttrs(*tiles, AttrPattern(20));
        const TSetSnapshot before = Snapshot(*tiles);

        EXPECT_EQ(ErrorOf([&] { tiles->ImportBitmap(dir.Path("tall.bmp")); }), SOutOfMemory);
        EXPECT_TRUE(SameSet(before, *tiles));

        tiles->SaveToFile(dir.Path("after.tia"));
        // The archive names its kind, so it is loaded into a fresh set of the same kind. The next
        // kind then saves over the same file.
        const auto loaded = kind.Make();
        loaded->LoadFromFile(dir.Path("after.tia"));
        EXPECT_TRUE(SameSet(before, *loaded));
    }
}

// The writer refuses, before touching the file, a set whose sheet cannot hold its tiles: the reader
// would refuse that archive, and the old file would be lost for it.
TEST(TileSet, SaveRefusesASetItsReaderWouldRefuseAndKeepsTheFile) {
    TempDir dir;
    WriteBmp(dir.Path("sheet.bmp"), 320, 64, 24);
    const std::string path = dir.Path("old.tia");
    // The old file need not be a valid archive; any known bytes will show whether the save touched
    // it.
    WriteFileBytes(path, Text("the archive saved before"));
    struct Case {
        const char* Name;
        std::function<void(TAttrTiles&)> Break;
        const char* Message;
    };
    // The sheet of 320 x 64 holds 20 tiles. Tile 21 would need a third row, so 96 pixel rows, and
    // 319 is one column short of ten tiles. With the sheet gone both sizes are wrong, and the
    // expected message shows that the width is checked first.
    const Case cases[] = {
        {"more tiles than rows", [](TAttrTiles& t) { t.SetCount(21); }, SInvalidHeight},
        {"sheet too narrow", [](TAttrTiles& t) { t.Bitmap().SetWidth(319); }, SInvalidWidth},
        {"sheet gone", [](TAttrTiles& t) { t.Bitmap().SetSize(0, 0); }, SInvalidWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTerrTiles tiles;
        tiles.ImportBitmap(dir.Path("sheet.bmp"));
        c.Break(tiles);
        EXPECT_EQ(ErrorOf([&] { tiles.SaveToFile(path); }), c.Message);
        EXPECT_EQ(ReadFileBytes(path), Text("the archive saved before"));
        // The folder listing also catches a temporary file left beside the archive by a refused
        // save.
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"old.tia", "sheet.bmp"}));
    }
}

// A BMP of width 0 and some rows has no pixel bytes at all: the sheet gains its 320 white columns from
// nothing (without copying rows out of an empty buffer).
TEST(TileSet, ImportOfAZeroWidthSheetMakesWhiteTiles) {
    TempDir dir;
    for (int bitCount : {1, 24, 32}) {
        SCOPED_TRACE(bitCount);
        // Of the 70 rows, 64 make two whole tile rows and the last 6 go, which gives the 20 tiles
        // expected below.
        WriteFileBytes(dir.Path("thin.bmp"), ZeroWidthBmp(70, bitCount));
        TTerrTiles tiles;
        tiles.ImportBitmap(dir.Path("thin.bmp"));
        EXPECT_EQ(tiles.Count(), 20);
        const TBitmap& sheet = tiles.Bitmap();
        ASSERT_EQ(sheet.Width(), 320);
        ASSERT_EQ(sheet.Height(), 64);
        int notWhite = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 320; ++x) notWhite += sheet.Pixel(x, y) == clWhite ? 0 : 1;
        EXPECT_EQ(notWhite, 0);
    }
}

TEST(TileSet, FailedImportLeavesTheSetAsItWas) {
    const Bytes good = BmpBytes(320, 96, 24);
    const Bytes good8 = BmpBytes(320, 96, 8);
    Bytes notBm = good;
    notBm[0] = 'X';
    Bytes twoPlanes = good;
    // The plane count is a 16-bit value stored low byte first, so changing this one byte turns 1
    // into 2.
    twoPlanes[26] = 2;  // planes: file header 14 + 12
    struct Case {
        const char* Name;
        Bytes File;  // empty: no file at all
        const char* Message;
    };
    // The cuts fall inside each part of the headers in turn: 10 is within the 14-byte file header,
    // 30 is 16 bytes into the 40-byte info header, and 14 + 40 + 100 leaves 25 of the 256
    // four-byte colour entries.
    const Case cases[] = {
        {"missing", {}, SFOpenError},
        {"not BM", notBm, SInvalidBitmap},
        {"two planes", twoPlanes, SInvalidBitmap},
        {"ends in the file header", Bytes(good.begin(), good.begin() + 10), SStreamRead},
        {"ends in the info header", Bytes(good.begin(), good.begin() + 30), SStreamRead},
        {"ends in the colour table", Bytes(good8.begin(), good8.begin() + 14 + 40 + 100), SStreamRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        WriteBmp(dir.Path("before.bmp"), 200, 64, 8);
        const std::string path = dir.Path("sheet.bmp");
        // An empty File can stand for a missing one because a zero-byte file would not fail:
        // importing that succeeds and leaves no tiles.
        if (!c.File.empty()) WriteFileBytes(path, c.File);

        TTerrTiles tiles;
        tiles.ImportBitmap(dir.Path("before.bmp"));
        // Non-zero attributes matter here, since a failed import that cleared them would otherwise
        // look the same as one that left them alone.
        SetAttrs(tiles, AttrPattern(20));
        const TSetSnapshot before = Snapshot(tiles);
        // Each message goes through FormatMessage with the path, as the one for a file that cannot
        // be opened names it. A message with no place for a path has to come out unchanged.
        EXPECT_EQ(ErrorOf([&] { tiles.ImportBitmap(path); }), FormatMessage(c.Message, path));
        EXPECT_TRUE(SameSet(before, tiles));
    }
}

}  // namespace
