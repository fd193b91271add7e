// The ".TIA" archive: its byte layout, round trips, and what each failing load leaves in the set.
#include <climits>

#include "errors.h"
#include "filesig.h"
#include "fixtures.h"
#include "streams.h"

namespace {

// Thirteen bytes; with the ten of either class name and the four of the count, the attributes
// start at offset 27.
const std::string Signature = "Varnsel_Stock";

// Twenty tiles (the count's first byte only) and 310 (a count that needs its second byte, 0x36 0x01): the
// fields follow each other with nothing in between, and the sheet starts right after the attributes.
TEST(Archive, LayoutOfTwentyAndOfThreeHundredTenTiles) {
    struct Case {
        int Rows;
        Bytes CountField;
    };
    // Ten tiles to a row: 2 rows give 20 = 0x14, and 31 rows give 310 = 0x136, stored low byte
    // first as 36 01.
    const Case cases[] = {{2, {0x14, 0x00, 0x00, 0x00}}, {31, {0x36, 0x01, 0x00, 0x00}}};
    TempDir dir;
    for (const Case& c : cases) {
        WriteBmp(dir.Path("sheet.bmp"), 320, c.Rows * 32, 24);
        const std::size_t count = std::size_t(c.Rows) * 10;
        for (const TKind& kind : Kinds()) {
            SCOPED_TRACE(std::string(kind.Name) + ", " + std::to_string(count) + " tiles");
            const auto tiles = kind.Make();
            tiles->ImportBitmap(dir.Path("sheet.bmp"));
            const Bytes attrs = AttrPattern(count);
            SetAttrs(*tiles, attrs);
            tiles->SaveToFile(dir.Path("out.tia"));

            // The expected sheet is taken from the set's own bitmap, so this test is about where
            // the fields lie and not about what the import does to the pixels.
            const Bytes sheet = BmpBytes(tiles->Bitmap());
            ASSERT_EQ(Bytes(sheet.begin(), sheet.begin() + 2), Text("BM"));
            const Bytes expected = Cat({Text(Signature), Text(kind.Name), c.CountField, attrs, sheet});
            EXPECT_EQ(ReadFileBytes(dir.Path("out.tia")), expected);
            // 13 + 10 + 4 = 27 bytes come before the attributes, so the sheet's 'B' is at 27 +
            // count: offset 47 for 20 tiles and 337 for 310.
            EXPECT_EQ(expected[27 + count], 'B');
        }
    }
}

// 27 bytes are signature, class name and a zero count; a set without tiles writes no sheet at all.
// Saving it works but loading it fails with SNoTiles, so such a file cannot be used to clear a
// set.
TEST(Archive, EmptySetIsTwentySevenBytesAndDoesNotLoad) {
    TempDir dir;
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        const auto empty = kind.Make();
        empty->SaveToFile(dir.Path("empty.tia"));
        EXPECT_EQ(ReadFileBytes(dir.Path("empty.tia")), Cat({Text(Signature), Text(kind.Name), Le32(0)}));

        // The target holds five tiles with non-zero attributes, so a load that reset the set
        // before failing would show.
        const auto tiles = kind.Make();
        tiles->SetCount(5);
        SetAttrs(*tiles, AttrPattern(5));
        const TSetSnapshot before = Snapshot(*tiles);
        EXPECT_EQ(ErrorOf([&] { tiles->LoadFromFile(dir.Path("empty.tia")); }), SNoTiles);
        EXPECT_TRUE(SameSet(before, *tiles));
    }
}

struct SheetFormat {
    const char* Name;
    int BitCount;
    bool OwnTable = false;
    bool BitFields565 = false;
    bool CoreHeader = false;
};

// GoogleTest finds this by its name and uses it to print the parameter in messages, in place of
// its raw bytes.
void PrintTo(const SheetFormat& format, std::ostream* os) { *os << format.Name; }

// Starts from the plain pattern and changes only how the sheet is described, so the stored pixel
// values are the same with and without the options.
std::unique_ptr<TBitmap> SheetOf(const SheetFormat& format, int width, int height) {
    auto sheet = PatternBitmap(width, height, format.BitCount);
    TBitmapImage& image = sheet->MutableImage();
    if (format.OwnTable) image.Colors = OwnColorTable();
    if (format.BitFields565) {
        image.BitFields = true;
        // Five, six and five bits, which together cover all sixteen.
        image.Masks[0] = 0xF800;
        image.Masks[1] = 0x07E0;
        image.Masks[2] = 0x001F;
    }
    image.CoreHeader = format.CoreHeader;
    return sheet;
}

class RoundTrip : public ::testing::TestWithParam<SheetFormat> {};

TEST_P(RoundTrip, KeepsCountBytesAndSheet) {
    TempDir dir;
    // 96 pixel rows are three tile rows, hence the 30 tiles and 30 attribute bytes below.
    const auto source = SheetOf(GetParam(), 320, 96);
    WriteFileBytes(dir.Path("sheet.bmp"), BmpBytes(*source));
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        const auto tiles = kind.Make();
        tiles->ImportBitmap(dir.Path("sheet.bmp"));
        SetAttrs(*tiles, AttrPattern(30, 0xF0));
        tiles->SaveToFile(dir.Path("a.tia"));

        const auto loaded = kind.Make();
        loaded->LoadFromFile(dir.Path("a.tia"));
        EXPECT_EQ(loaded->Count(), 30);
        EXPECT_EQ(AttrsOf(*loaded), AttrPattern(30, 0xF0));
        // Compared with the source bitmap and not with the set that was saved, so a format lost in
        // the import would show as well as one lost in saving or loading.
        EXPECT_TRUE(SameImage(source->Image(), loaded->Bitmap().Image()));

        // Saving what was loaded must give the same file, which also covers fields that SameImage
        // does not compare.
        loaded->SaveToFile(dir.Path("b.tia"));
        EXPECT_EQ(ReadFileBytes(dir.Path("b.tia")), ReadFileBytes(dir.Path("a.tia")));
    }
}

// The last argument turns Name into a part of the test's name, so a new format needs a unique Name
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Archive, RoundTrip,
                         ::testing::Values(SheetFormat{"bpp1", 1}, SheetFormat{"bpp4", 4},
                                           SheetFormat{"bpp8_own_table", 8, true},
                                           SheetFormat{"bpp8_core_header", 8, true, false, true},
                                           SheetFormat{"bpp16", 16}, SheetFormat{"bpp16_565", 16, false, true},
                                           SheetFormat{"bpp24", 24}, SheetFormat{"bpp32", 32}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Archives made by hand that load: the sheet may be wider than 320 and hold more rows than the count needs.
TEST(Archive, LoadsWhatTheSheetHasRoomFor) {
    struct Case {
        std::int32_t Count;
        int Width, Height;
    };
    // In turn: 15 tiles on a sheet with room for 20, an exact fit, a sheet 160 pixels too wide,
    // the smallest set, and 4 pixel rows that make no whole tile. Loading keeps the sheet as it is
    // in all five, where an import would trim the wide and the tall one.
    for (const Case& c :
         {Case{15, 320, 64}, Case{20, 320, 64}, Case{20, 480, 64}, Case{1, 320, 32}, Case{20, 320, 100}}) {
        SCOPED_TRACE(std::to_string(c.Count) + " tiles, " + std::to_string(c.Width) + " x " + std::to_string(c.Height));
        TempDir dir;
        const auto sheet = PatternBitmap(c.Width, c.Height, 24);
        const Bytes attrs = AttrPattern(std::size_t(c.Count), 7);
        const Bytes sheetBytes = BmpBytes(*sheet);
        const Bytes file = ArchiveBytes("TTerrTiles", c.Count, attrs, sheetBytes);
        WriteFileBytes(dir.Path("in.tia"), file);

        TTerrTiles tiles;
        tiles.LoadFromFile(dir.Path("in.tia"));
        EXPECT_EQ(tiles.Count(), c.Count);
        EXPECT_EQ(AttrsOf(tiles), attrs);
        // The sheet is the last field, so its offset is the file size less its own size; for 15
        // tiles that is 27 + 15 = 42.
        EXPECT_EQ(tiles.SheetOffset(), file.size() - sheetBytes.size());
        EXPECT_TRUE(SameImage(sheet->Image(), tiles.Bitmap().Image()));
        // Written back unchanged.
        tiles.SaveToFile(dir.Path("out.tia"));
        EXPECT_EQ(ReadFileBytes(dir.Path("out.tia")), file);
    }
}

TEST(Archive, SignatureAndKindIgnoreTheCaseOfLetters) {
    // Everything after the two names is valid, so only the names can decide whether a case loads.
    const Bytes rest = Cat({Le32(20), AttrPattern(20), BmpBytes(320, 64, 24)});
    struct Case {
        const char* Signature;
        const char* Kind;
        bool Loads;
    };
    // The wrong names differ in their last letter or in a single bit, so a comparison that stops
    // early or folds too much would let one through.
    const Case cases[] = {
        {"Varnsel_Stock", "TTerrTiles", true},
        {"varnsel_stock", "tterrtiles", true},
        {"VARNSEL_STOCK", "TTERRTILES", true},
        {"vArNsEl_sToCk", "tTeRrTiLeS", true},
        {"Varnsel_Stocl", "TTerrTiles", false},
        {"Varnsel\x7fStock", "TTerrTiles", false},  // '_' and DEL differ only in bit 5
        {"Varnsel_Stock", "TItemTiles", false},
        {"Varnsel_Stock", "TTerrTilez", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Signature) + " " + c.Kind);
        TempDir dir;
        WriteFileBytes(dir.Path("in.tia"), Cat({Text(c.Signature), Text(c.Kind), rest}));
        TTerrTiles tiles;
        EXPECT_EQ(ErrorOf([&] { tiles.LoadFromFile(dir.Path("in.tia")); }), c.Loads ? "" : SSignatureNotMatch);
        // The set is new, so a refused load must leave its count at 0.
        EXPECT_EQ(tiles.Count(), c.Loads ? 20 : 0);
    }
}

TEST(Archive, ArchiveOfTheOtherKindLeavesTheSetAsItWas) {
    TempDir dir;
    WriteBmp(dir.Path("sheet.bmp"), 320, 96, 8);
    TTerrTiles terrain;
    terrain.ImportBitmap(dir.Path("sheet.bmp"));
    SetAttrs(terrain, AttrPattern(30, 1));
    terrain.SaveToFile(dir.Path("terrain.tia"));
    TItemTiles items;
    items.ImportBitmap(dir.Path("sheet.bmp"));
    // The import gave 30 tiles; cutting to 25 makes the two sets differ in count as well as in
    // attributes, so a load that mixed them up could not go unnoticed.
    items.SetCount(25);
    SetAttrs(items, AttrPattern(25, 2));
    items.SaveToFile(dir.Path("items.tia"));

    const TSetSnapshot terrainBefore = Snapshot(terrain);
    const TSetSnapshot itemsBefore = Snapshot(items);
    EXPECT_EQ(ErrorOf([&] { terrain.LoadFromFile(dir.Path("items.tia")); }), SSignatureNotMatch);
    EXPECT_EQ(ErrorOf([&] { items.LoadFromFile(dir.Path("terrain.tia")); }), SSignatureNotMatch);
    EXPECT_TRUE(SameSet(terrainBefore, terrain));
    EXPECT_TRUE(SameSet(itemsBefore, items));
}

// Each failing load, and what it leaves: the set as it was, or what the reader got to before it failed.
TEST(Archive, FailedLoads) {
    // A load reads the names, the count, the attributes and the sheet in that order, and checks
    // the sheet's size against the count last. The later a file goes wrong, the more of the old
    // set has been replaced, and the three helpers below name the usual stages.
    const auto sheet = PatternBitmap(320, 64, 24);
    const Bytes bmp = BmpBytes(*sheet);
    const Bytes attrs = AttrPattern(20, 0x40);
    Bytes notBm = bmp;
    notBm[1] = 'N';
    Bytes twoPlanes = bmp;
    // The plane count follows the 14-byte file header and 12 bytes of the info header, so its low
    // byte is at 26.
    twoPlanes[26] = 2;
    const auto narrow = PatternBitmap(319, 64, 24);
    const Bytes terr = Cat({Text(Signature), Text("TTerrTiles")});

    using Expect = std::function<TSetSnapshot(const TSetSnapshot& before)>;
    // For failures up to and including the count: nothing has been stored yet.
    const Expect unchanged = [](const TSetSnapshot& before) { return before; };
    // The count and the attributes are already the file's, but a sheet that cannot be read leaves
    // the old one in place.
    const Expect previousSheet = [&](const TSetSnapshot& before) { return TSetSnapshot{20, attrs, before.Sheet}; };
    // When no byte is left for the sheet, the result is an empty bitmap and not a read error; its
    // width of 0 then fails the width check.
    const Expect emptySheet = [&](const TSetSnapshot&) { return TSetSnapshot{20, attrs, TBitmap().Image()}; };

    struct Case {
        const char* Name;
        Bytes File;
        const char* Message;
        Expect After;
    };
    // Ordered by how far the load gets. A negative count is a range error and an enormous one runs
    // out of memory, and both must be refused before the set is resized.
    const Case cases[] = {
        {"10 bytes", Text("Varnsel_St"), SSignatureNotMatch, unchanged},
        {"ends in the kind", Cat({Text(Signature), Text("TTerr")}), SSignatureNotMatch, unchanged},
        {"count 0", Cat({terr, Le32(0), bmp}), SNoTiles, unchanged},
        {"ends in the count", Cat({terr, {0x14, 0x00}}), SStreamRead, unchanged},
        {"count -1", Cat({terr, Le32(-1), attrs, bmp}), SRangeError, unchanged},
        {"count INT_MIN", Cat({terr, Le32(INT_MIN), attrs, bmp}), SRangeError, unchanged},
        {"count too large", Cat({terr, Le32(INT_MAX), attrs, bmp}), SOutOfMemory, unchanged},
        {"sheet not BM", Cat({terr, Le32(20), attrs, notBm}), SInvalidBitmap, previousSheet},
        {"sheet with two planes", Cat({terr, Le32(20), attrs, twoPlanes}), SInvalidBitmap, previousSheet},
        {"ends in the sheet header", Cat({terr, Le32(20), attrs, Bytes(bmp.begin(), bmp.begin() + 40)}), SStreamRead,
         previousSheet},
        {"ends after the attributes", Cat({terr, Le32(20), attrs}), SInvalidWidth, emptySheet},
        {"319 wide", Cat({terr, Le32(20), attrs, BmpBytes(*narrow)}), SInvalidWidth,
         [&](const TSetSnapshot&) {
             // The sheet is taken over before its width is checked, so the 319-pixel one stays in
             // the set after the error.
             return TSetSnapshot{20, attrs, narrow->Image()};
         }},
        {"21 tiles in two rows", Cat({terr, Le32(21), AttrPattern(21, 0x40), bmp}), SInvalidHeight,
         [&](const TSetSnapshot&) {
             // 21 tiles need three rows, 96 pixels, and the sheet has 64. Count, attributes and
             // sheet have all been replaced by then.
             return TSetSnapshot{21, AttrPattern(21, 0x40), sheet->Image()};
         }},
        // The attribute bytes eat the sheet.
        {"count beyond the file", Cat({terr, Le32(std::int32_t(20 + bmp.size())), attrs, bmp}), SInvalidWidth,
         [&](const TSetSnapshot&) {
             // The count equals 20 plus the size of the BMP, so the attributes run exactly to the
             // end of the file and nothing remains to be read as a sheet.
             return TSetSnapshot{std::int32_t(20 + bmp.size()), Cat({attrs, bmp}), TBitmap().Image()};
         }},
        // Entries the file lacks keep their bytes: 20 from the file, 10 from before, 30 new ones 0.
        {"ends inside the attributes", Cat({terr, Le32(60), attrs}), SInvalidWidth,
         [&](const TSetSnapshot& before) {
             // 20 + 10 + 30 = 60 entries: the set grows to the new count before the attributes are
             // read, and a short read is not an error there.
             return TSetSnapshot{60, Cat({attrs, Bytes(before.Attrs.begin() + 20, before.Attrs.end()), Bytes(30, 0)}),
                                 TBitmap().Image()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        // The set before: 30 tiles of an 8-bit sheet, every byte flagged.
        WriteBmp(dir.Path("before.bmp"), 320, 96, 8);
        // The old set differs from the files in count, depth and attributes, so each part of the
        // snapshot shows whether it was replaced.
        TTerrTiles tiles;
        tiles.ImportBitmap(dir.Path("before.bmp"));
        SetAttrs(tiles, AttrPattern(30, 0x90));
        const TSetSnapshot before = Snapshot(tiles);

        WriteFileBytes(dir.Path("in.tia"), c.File);
        EXPECT_EQ(ErrorOf([&] { tiles.LoadFromFile(dir.Path("in.tia")); }), c.Message);
        EXPECT_TRUE(SameSet(c.After(before), tiles));
    }
}

TEST(Archive, MissingFileCannotBeOpened) {
    TempDir dir;
    const std::string path = dir.Path("missing.tia");
    TItemTiles tiles;
    tiles.SetCount(3);
    const TSetSnapshot before = Snapshot(tiles);
    // The message carries the path as it was given.
    EXPECT_EQ(ErrorOf([&] { tiles.LoadFromFile(path); }), "Cannot open file " + path);
    EXPECT_TRUE(SameSet(before, tiles));
}

TEST(CheckSignature, ComparesAsciiLettersWithoutCase) {
    struct Case {
        const char* Bytes;
        bool Matches;
    };
    // Against "Ab_@z\xC1": only a to z fold, so '_' is not DEL, '@' is not '`', and 0xC1 is not 0xE1.
    const Case cases[] = {
        {"Ab_@z\xC1", true},  {"aB_@Z\xC1", true},  {"Ab_@z\xC1tail", true}, {"Ab\x7f@z\xC1", false},
        {"Ab_`z\xC1", false}, {"Ab_@z\xE1", false}, {"Ab_@z", false},        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        TMemoryStream stream(Text(c.Bytes));
        EXPECT_EQ(ErrorOf([&] { CheckSignature(stream, "Ab_@z\xC1"); }), c.Matches ? "" : SSignatureNotMatch);
        // A match reads exactly the text's bytes.
        if (c.Matches) {
            // The text is six bytes long. In the case that ends in "tail" the stream must stop
            // right after them, because in an archive the class name follows the signature
            // directly and is read from that position.
            EXPECT_EQ(stream.Position(), 6u);
        }
    }
}

}  // namespace
