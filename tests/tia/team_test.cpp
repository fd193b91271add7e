// tia diff, show, merge and preview in-process: what they print, write and return, on small archives whose
// tiles differ in flags, in pixels, in number or in the sheet's format.
#include <nlohmann/json.hpp>
#include <set>

#include "flags.h"
#include "pngcodec.h"
#include "streams.h"
#include "tia_support.h"

namespace {

using nlohmann::json;

// A sheet of rows x 10 tiles that an archive can be made of, and what tests do to it.
struct TSheet {
    // The unique_ptr makes a TSheet movable but not copyable. That is why tests call Copy() for a
    // second one and wrap Redraw() in std::move: it returns an lvalue reference, from which a case
    // could not be initialised by copying.
    std::unique_ptr<TBitmap> Bitmap;
    TSheet(int rows, int bits) : Bitmap(PatternBitmap(320, rows * 32, bits)) {}
    // Every pixel of the tile set to the value.
    TSheet& Redraw(std::int32_t tile, std::uint32_t value) {
        // The value goes in raw: in an 8-bit sheet it is an index into the colour table, in a
        // 24-bit one the colour itself.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                Bitmap->MutableImage().SetPixelValue(TTiles::TileX(tile) + x, TTiles::TileY(tile) + y, value);
        return *this;
    }
    // The same colours in 24 bits.
    TSheet Rgb() const {
        TSheet rgb(Bitmap->Height() / 32, 24);
        // Goes through colours and not raw values, since an index means nothing in a sheet without
        // a colour table. It overwrites the whole pattern that the new sheet was made with.
        for (int y = 0; y < Bitmap->Height(); ++y)
            for (int x = 0; x < 320; ++x) rgb.Bitmap->MutableImage().SetPixel(x, y, Bitmap->Pixel(x, y));
        return rgb;
    }
};

TSheet Copy(const TSheet& sheet) {
    // The one-row 24-bit sheet is only a shell: assigning the image replaces its size, depth,
    // colour table and pixels with those of the source.
    TSheet copy(1, 24);
    copy.Bitmap->MutableImage() = sheet.Bitmap->Image();
    return copy;
}

void Write(const std::string& path, const TSheet& sheet, const std::vector<std::uint8_t>& attrs,
           const char* kind = "TTerrTiles") {
    // The number of flag bytes is the tile count. It may be less than the sheet has room for:
    // Flags(15) on a 320 x 64 sheet makes 15 tiles and leaves five places unused.
    WriteFileBytes(path, ArchiveBytes(kind, std::int32_t(attrs.size()), attrs, BmpBytes(*sheet.Bitmap)));
}

// Makes count flag bytes, zero except for the pairs of tile and byte in set. In terrain bit 0 is
// pass and bit 1 is target, so {3, 1} is pass on tile 3, and a byte of 3 is both. The tile is not
// checked, so it must stay below count.
std::vector<std::uint8_t> Flags(std::size_t count, std::initializer_list<std::pair<int, std::uint8_t>> set = {}) {
    std::vector<std::uint8_t> attrs(count, 0);
    for (const auto& [tile, byte] : set) attrs[std::size_t(tile)] = byte;
    return attrs;
}

TBitmapImage ReadPngFile(const std::string& path) {
    TFileReadStream stream(path);
    return ReadPng(stream);
}

// ---- diff ----

TEST(Diff, TellsFlagsPixelsAddedAndRemovedTilesAndTheFormat) {
    const TSheet sheet(2, 8);
    struct Case {
        const char* Name;
        TSheet NewSheet;
        std::vector<std::uint8_t> NewFlags;
        int Status;
        std::string Out;
        const char* NewKind = "TTerrTiles";
    };
    const std::string head = "a.tia -> b.tia: terrain; 20 tiles; sheet 320 x 64, 8 bits per pixel, 256 colours\n";
    // Bits without a name are printed as hex: 0x81 is pass and bits=0x80. In "added" the new sheet
    // has room for 30 tiles but the count is 22, so only 20 and 21 are reported; in "removed" the
    // sheet stays and only the count shrinks. Tiles are compared by colour, so a change of format
    // shows in the heading alone.
    Case cases[] = {
        {"the same", Copy(sheet), Flags(20, {{3, 1}}), 0, ""},
        {"flags", Copy(sheet), Flags(20, {{3, 3}, {5, 2}, {6, 0x81}}), 1,
         head + "tile 3: flags pass -> pass,target\ntile 5: flags none -> target\n"
                "tile 6: flags none -> pass,bits=0x80\n"},
        {"pixels", std::move(Copy(sheet).Redraw(7, 9)), Flags(20, {{3, 1}}), 1, head + "tile 7: pixels changed\n"},
        {"both", std::move(Copy(sheet).Redraw(3, 9)), Flags(20, {{3, 0}}), 1,
         head + "tile 3: flags pass -> none; pixels changed\n"},
        {"added", TSheet(3, 8), Flags(22, {{3, 1}, {21, 2}}), 1,
         "a.tia -> b.tia: terrain; 20 -> 22 tiles; sheet 320 x 64 -> 320 x 96, 8 bits per pixel, 256 colours\n"
         "tile 20: added, none\ntile 21: added, target\n"},
        {"removed", Copy(sheet), Flags(18, {{3, 1}}), 1,
         "a.tia -> b.tia: terrain; 20 -> 18 tiles; sheet 320 x 64, 8 bits per pixel, 256 colours\n"
         "tile 18: removed, was none\ntile 19: removed, was none\n"},
        // Saved again as 24 bits with the same colours: no tile changed, the format did.
        {"the format", sheet.Rgb(), Flags(20, {{3, 1}}), 1,
         "a.tia -> b.tia: terrain; 20 tiles; sheet 320 x 64, 8 bits per pixel, 256 colours -> 24 bits per pixel\n"},
        {"the kind", Copy(sheet), Flags(20, {{3, 1}}), 1,
         "a.tia -> b.tia: terrain -> items; 20 tiles; sheet 320 x 64, 8 bits per pixel, 256 colours\n", "TItemTiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        Write(dir.Path("a.tia"), sheet, Flags(20, {{3, 1}}));
        Write(dir.Path("b.tia"), c.NewSheet, c.NewFlags, c.NewKind);
        const TRun run = Tia({"diff", dir.Path("a.tia"), dir.Path("b.tia")});
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        std::string out = run.Out;
        // diff prints the paths as given, and those vary with the scratch folder. Each pass erases
        // one folder prefix, which leaves a.tia and b.tia to compare; the loop ends when none is
        // found.
        for (std::string::size_type at; (at = out.find(dir.Dir().string() + "/")) != std::string::npos;)
            out.erase(at, dir.Dir().string().size() + 1);
        EXPECT_EQ(out, c.Out);
        EXPECT_EQ(run.Err, "");
    }
}

TEST(Diff, JsonListsEachChangedTile) {
    TempDir dir;
    const TSheet sheet(2, 24);
    Write(dir.Path("a.tia"), sheet, Flags(20, {{1, 1}}));
    // Tile 1 changes only its flags, tile 2 only its pixels, and tile 20 is added on the third row
    // with both flags.
    Write(dir.Path("b.tia"), std::move(TSheet(3, 24).Redraw(2, 0xFF)), Flags(21, {{1, 2}, {20, 3}}));
    const TRun run = Tia({"diff", "--json", dir.Path("a.tia"), dir.Path("b.tia")});
    ASSERT_EQ(run.Status, 1) << run.Err;
    const json got = json::parse(run.Out);
    EXPECT_EQ(got["old"], json({{"file", dir.Path("a.tia")},
                                {"kind", "terrain"},
                                {"count", 20},
                                {"width", 320},
                                {"height", 64},
                                {"bits_per_pixel", 24},
                                {"format", "24 bits per pixel"}}));
    EXPECT_EQ(got["new"]["count"], 21);
    EXPECT_EQ(got["same"], false);
    // TSheet(3, 24) has the same pattern in its first two rows, so only tile 2's redraw shows.
    EXPECT_EQ(got["tiles"], json::parse(R"([
        {"tile": 1, "change": "changed", "flags_before": ["pass"], "byte_before": 1, "flags_after": ["target"],
         "byte_after": 2, "pixels": false},
        {"tile": 2, "change": "changed", "flags_before": [], "byte_before": 0, "flags_after": [],
         "byte_after": 0, "pixels": true},
        {"tile": 20, "change": "added", "flags_after": ["pass", "target"], "byte_after": 3}])"));
    // A file compared with itself must still give a full answer: an empty tiles array, not a
    // missing one.
    const TRun same = Tia({"diff", "--json", dir.Path("a.tia"), dir.Path("a.tia")});
    EXPECT_EQ(same.Status, 0);
    EXPECT_EQ(json::parse(same.Out)["tiles"], json::array());
    EXPECT_EQ(json::parse(same.Out)["same"], true);
}

TEST(Diff, ImageFramesChangedAndAddedTilesOnTheNewSheet) {
    TempDir dir;
    const TSheet sheet(2, 24);
    // Both archives use one sheet, so the frames can come only from the flag change on tile 4 and
    // from tiles 15 and 16, which lie beyond the old count.
    Write(dir.Path("a.tia"), sheet, Flags(15));
    Write(dir.Path("b.tia"), sheet, Flags(17, {{4, 1}}));
    const TRun run = Tia({"diff", dir.Path("a.tia"), dir.Path("b.tia"), "--image", dir.Path("d.png")});
    ASSERT_EQ(run.Status, 1) << run.Err;
    const TBitmapImage image = ReadPngFile(dir.Path("d.png"));
    ASSERT_EQ(image.Width, 320);
    ASSERT_EQ(image.Height, 64);
    auto at = [&](std::int32_t tile, int x, int y) {
        return image.Pixel(TTiles::TileX(tile) + x, TTiles::TileY(tile) + y);
    };
    // The probes lie on the frame: the middle of the top edge, one pixel further in to show that
    // the line is at least two wide, and the right edge of tile 16. The centre of a framed tile
    // must still show the drawing.
    EXPECT_EQ(at(4, 16, 0), RGB(230, 0, 0));     // changed: red
    EXPECT_EQ(at(15, 16, 1), RGB(0, 110, 255));  // added: blue
    EXPECT_EQ(at(16, 31, 16), RGB(0, 110, 255));
    EXPECT_EQ(at(3, 16, 0), sheet.Bitmap->Pixel(TTiles::TileX(3) + 16, 0));  // unchanged: as drawn
    EXPECT_EQ(at(4, 16, 16), sheet.Bitmap->Pixel(TTiles::TileX(4) + 16, 16));
    // The number, white on black in the bottom-left corner: "4" has its top-left pixel lit.
    EXPECT_EQ(at(4, 0, 31), clBlack);
    EXPECT_EQ(at(4, 1, 26), clWhite);
}

TEST(Diff, TroubleIsStatus2WithTheFileNamedAndNothingWritten) {
    TempDir dir;
    Write(dir.Path("a.tia"), TSheet(2, 8), Flags(20));
    WriteBmp(dir.Path("s.bmp"), 320, 64, 8);
    WriteFileBytes(dir.Path("short.tia"), Text("Varnsel_StockTTerrTiles"));
    const struct {
        std::string New, Err;
    } cases[] = {
        {dir.Path("none.tia"), dir.Path("none.tia") + ": Cannot open file " + dir.Path("none.tia") + ".\n"},
        {dir.Path("s.bmp"), dir.Path("s.bmp") + ": is a BMP image, not a tile archive.\n"},
        {dir.Path("short.tia"), dir.Path("short.tia") + ": File signature not match.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.New);
        // --json must not change how failures are told: the message stays on standard error and
        // standard output stays empty. The plain mode adds no word, because an empty string would
        // be an argument of its own.
        for (const char* mode : {"", "--json"}) {
            std::vector<std::string> words = {"diff", dir.Path("a.tia"), c.New, "--image", dir.Path("d.png")};
            if (*mode) words.push_back(mode);
            const TRun run = Tia(words);
            EXPECT_EQ(run.Status, 2);
            EXPECT_EQ(run.Err, c.Err);
            EXPECT_EQ(run.Out, "");
            EXPECT_FALSE(std::filesystem::exists(dir.Path("d.png")));
        }
    }
    // The image may not replace an archive that is being compared. The size is then checked
    // against the same archive built again.
    EXPECT_EQ(Tia({"diff", dir.Path("a.tia"), dir.Path("a.tia"), "--image", dir.Path("a.tia")}).Status, 2);
    EXPECT_EQ(ReadFileBytes(dir.Path("a.tia")).size(),
              ArchiveBytes("TTerrTiles", 20, Flags(20), BmpBytes(*TSheet(2, 8).Bitmap)).size());
}

// ---- show ----

TEST(Show, OneLinePerTileWithFlagsAndAHashOfItsColours) {
    TempDir dir;
    const TSheet sheet(2, 8);
    Write(dir.Path("a.tia"), sheet, Flags(12, {{0, 1}, {1, 3}, {2, 0x42}}));
    Write(dir.Path("rgb.tia"), sheet.Rgb(), Flags(12, {{0, 1}, {1, 3}, {2, 0x42}}));
    Write(dir.Path("redrawn.tia"), std::move(Copy(sheet).Redraw(5, 1)), Flags(12, {{0, 1}, {1, 3}, {2, 0x42}}));
    const TRun run = Tia({"show", dir.Path("a.tia")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::vector<std::string> lines;
    // Cuts the output at each newline; text after the last one would not be collected. The heading
    // comes first, so tile n stands in lines[n + 1] and 12 tiles make 13 lines.
    for (std::string::size_type from = 0, at; (at = run.Out.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(run.Out.substr(from, at - from));
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "terrain, 12 tiles, sheet 320 x 64, 8 bits per pixel, 256 colours");
    EXPECT_TRUE(lines[1].starts_with("tile 0: pass; pixels ")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("tile 1: pass,target; pixels ")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("tile 2: target,bits=0x40; pixels ")) << lines[3];
    // Only the length is compared, with eight characters in place of the hash, because the test
    // does not fix the hash's value.
    EXPECT_EQ(lines[12].size(), std::string("tile 11: none; pixels 01234567").size()) << lines[12];
    // Every tile of the pattern differs, so do their hashes.
    std::set<std::string> hashes;
    for (std::size_t i = 1; i < lines.size(); ++i) hashes.insert(lines[i].substr(lines[i].size() - 8));
    EXPECT_EQ(hashes.size(), 12u);

    // The colours decide, not the format: the 24-bit copy differs only in the first line; a redrawn tile
    // only in its own.
    const TRun rgb = Tia({"show", dir.Path("rgb.tia")}), redrawn = Tia({"show", dir.Path("redrawn.tia")});
    EXPECT_EQ(rgb.Out.substr(rgb.Out.find('\n')), run.Out.substr(run.Out.find('\n')));
    // The hashes have a fixed width, so the two outputs line up character by character. A
    // difference must exist, and the two comparisons after this confine it to the line of tile 5.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < run.Out.size() && i < redrawn.Out.size(); ++i)
        differing += run.Out[i] != redrawn.Out[i];
    EXPECT_GT(differing, 0u);
    EXPECT_EQ(redrawn.Out.substr(0, redrawn.Out.find("tile 5:")), run.Out.substr(0, run.Out.find("tile 5:")));
    EXPECT_EQ(redrawn.Out.substr(redrawn.Out.find("tile 6:")), run.Out.substr(run.Out.find("tile 6:")));

    const TRun bad = Tia({"show", dir.Path("none.tia")});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Err, dir.Path("none.tia") + ": Cannot open file " + dir.Path("none.tia") + ".\n");
}

// ---- merge ----

struct TMergeSide {
    // One side of a three-way merge. As in Write, the length of Flags is the side's tile count, so
    // tiles are added or removed by giving more or fewer bytes.
    TSheet Sheet;
    std::vector<std::uint8_t> Flags;
};

TEST(Merge, TakesEachSidesChangeTileByTile) {
    const TSheet base(2, 8);
    // Holds pass on tile 0, so it is not empty: these are the base's flags, and a side that
    // carries them has changed none.
    const auto none = Flags(20, {{0, 1}});
    struct Case {
        const char* Name;
        TMergeSide Ours, Theirs;
        std::vector<std::uint8_t> Flags;  // of the result
        TSheet Sheet;                     // the result's colours
        int BitCount = 8;
    };
    // A change is what differs from the base, so an unchanged side yields to the other. Clearing
    // counts too: Flags(20) against pass on tile 0 clears it. Counts merge likewise: 15 tiles in
    // ours against 20 in base and theirs give 15, and their target on tile 3 is still taken. The
    // result keeps our 8 bits unless a colour taken from theirs is not in our table, as with
    // 0x123456.
    Case cases[] = {
        {"flags of different tiles",
         {Copy(base), Flags(20, {{0, 1}, {1, 1}})},
         {Copy(base), Flags(20, {{0, 1}, {2, 2}})},
         Flags(20, {{0, 1}, {1, 1}, {2, 2}}),
         Copy(base)},
        {"the same change on both",
         {Copy(base), Flags(20, {{0, 3}})},
         {Copy(base), Flags(20, {{0, 3}})},
         Flags(20, {{0, 3}}),
         Copy(base)},
        {"a flag cleared on one side", {Copy(base), Flags(20)}, {Copy(base), none}, Flags(20), Copy(base)},
        {"redrawn on one side, flagged on the other",
         {std::move(Copy(base).Redraw(2, 7)), none},
         {Copy(base), Flags(20, {{0, 1}, {5, 2}})},
         Flags(20, {{0, 1}, {5, 2}}),
         std::move(Copy(base).Redraw(2, 7))},
        {"different tiles redrawn on each side",
         {std::move(Copy(base).Redraw(2, 7)), none},
         {std::move(Copy(base).Redraw(9, 8)), none},
         none,
         std::move(Copy(base).Redraw(2, 7).Redraw(9, 8))},
        {"the same tile redrawn alike",
         {std::move(Copy(base).Redraw(2, 7)), none},
         {std::move(Copy(base).Redraw(2, 7)), Flags(20, {{0, 1}, {2, 1}})},
         Flags(20, {{0, 1}, {2, 1}}),
         std::move(Copy(base).Redraw(2, 7))},
        // Theirs saved as 24 bits with the same colours and a flag: no pixel changed, the flag is taken.
        {"their sheet in another format, same colours",
         {std::move(Copy(base).Redraw(4, 3)), none},
         {base.Rgb(), Flags(20, {{0, 1}, {8, 1}})},
         Flags(20, {{0, 1}, {8, 1}}),
         std::move(Copy(base).Redraw(4, 3))},
        // Their redrawn tile has a colour our palette sheet lacks: the result becomes 24 bits.
        {"their colours beyond our table",
         {std::move(Copy(base).Redraw(2, 7)), none},
         {std::move(base.Rgb().Redraw(9, 0x123456)), none},
         none,
         TSheet(2, 24),
         24},
        {"tiles added on one side keep their flags",
         {Copy(base), Flags(20, {{0, 1}, {1, 2}})},
         {TSheet(3, 8), Flags(25, {{0, 1}, {22, 3}})},
         Flags(25, {{0, 1}, {1, 2}, {22, 3}}),
         TSheet(3, 8)},
        {"tiles removed on one side",
         {Copy(base), Flags(15, {{0, 1}})},
         {Copy(base), Flags(20, {{0, 1}, {3, 2}})},
         Flags(15, {{0, 1}, {3, 2}}),
         Copy(base)},
    };
    // The 24-bit case's expected sheet: ours' redraw and their tile 9 in its colour.
    {
        // The index follows the order of the table above, so a case inserted before this one must
        // move it.
        Case& c = cases[7];
        c.Sheet = Copy(base).Redraw(2, 7).Rgb();
        // Tile 9 is the last of the ten in the first row, so y needs no TileY.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                c.Sheet.Bitmap->MutableImage().SetPixelValue(TTiles::TileX(9) + x, y, 0x123456);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        Write(dir.Path("base"), base, none);
        Write(dir.Path("ours"), c.Ours.Sheet, c.Ours.Flags);
        Write(dir.Path("theirs"), c.Theirs.Sheet, c.Theirs.Flags);
        const TRun run = Tia({"merge", dir.Path("base"), dir.Path("ours"), dir.Path("theirs")});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        const auto result = OpenTiles(dir.Path("ours"));
        EXPECT_EQ(AttrsOf(*result), c.Flags);
        const TBitmapImage& sheet = result->Bitmap().Image();
        EXPECT_EQ(sheet.BitCount, c.BitCount);
        // The result may be taller than the expected sheet, and only the expected rows are
        // compared. The assertion keeps those reads within the image.
        ASSERT_GE(sheet.Height, c.Sheet.Bitmap->Height());
        bool same = true;
        for (int y = 0; y < c.Sheet.Bitmap->Height() && same; ++y)
            for (int x = 0; x < 320 && same; ++x) same = sheet.Pixel(x, y) == c.Sheet.Bitmap->Pixel(x, y);
        EXPECT_TRUE(same);
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"base", "ours", "theirs"}));
    }
}

TEST(Merge, ConflictsLeaveOursAsItWasAndListTheTiles) {
    const TSheet base(2, 8);
    const auto none = Flags(20);
    // A conflict needs both sides to change one thing in different ways. Where tile 4 is redrawn
    // twice, theirs also flags tile 7, which would merge, so only tile 4 is listed. With ours at
    // 15 tiles, 15 to 19 are gone, but only 17 conflicts because theirs changed it. Counts of 15
    // and 18 against 20 clash as a whole, so one message names them and no tile.
    const struct {
        const char* Name;
        TMergeSide Ours, Theirs;
        std::string Err;
    } cases[] = {
        {"flags of one tile changed differently",
         {Copy(base), Flags(20, {{3, 1}})},
         {Copy(base), Flags(20, {{3, 2}})},
         "tile 3: flags changed on both sides; flags: base none, ours pass, theirs target\n"},
        {"one tile redrawn differently",
         {std::move(Copy(base).Redraw(4, 1)), none},
         {std::move(Copy(base).Redraw(4, 2)), Flags(20, {{7, 1}})},
         "tile 4: pixels changed on both sides; flags: base none, ours none, theirs none\n"},
        {"removed on one side, changed on the other",
         {Copy(base), Flags(15)},
         {Copy(base), Flags(20, {{17, 1}})},
         "tile 17: removed on one side and changed on the other; flags: base none, ours no tile, theirs pass\n"},
        {"tiles added differently",
         {TSheet(3, 8), Flags(21, {{20, 1}})},
         {TSheet(3, 8), Flags(21, {{20, 2}})},
         "tile 20: flags changed on both sides; flags: base no tile, ours pass, theirs target\n"},
        {"both changed the count",
         {Copy(base), Flags(15)},
         {Copy(base), Flags(18)},
         "the tile count: base 20, ours 15, theirs 18\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        Write(dir.Path("base"), base, none);
        Write(dir.Path("ours"), c.Ours.Sheet, c.Ours.Flags);
        Write(dir.Path("theirs"), c.Theirs.Sheet, c.Theirs.Flags);
        // The whole file is kept for comparison: one conflict stops the merge, and even the
        // changes that would merge must not reach ours.
        const Bytes before = ReadFileBytes(dir.Path("ours"));
        const TRun run = Tia({"merge", dir.Path("base"), dir.Path("ours"), dir.Path("theirs")});
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, dir.Path("ours") + ": conflict: " + c.Err + dir.Path("ours") + ": left as it was (ours)\n");
        EXPECT_EQ(ReadFileBytes(dir.Path("ours")), before);
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"base", "ours", "theirs"}));
    }
}

TEST(Merge, BadInputIsStatus2AndOursUntouched) {
    TempDir dir;
    const TSheet sheet(2, 8);
    Write(dir.Path("base"), sheet, Flags(20));
    Write(dir.Path("ours"), sheet, Flags(20, {{1, 1}}));
    Write(dir.Path("items"), sheet, Flags(20), "TItemTiles");
    WriteBmp(dir.Path("s.bmp"), 320, 64, 8);
    Bytes damaged = ReadFileBytes(dir.Path("base"));
    // The message must state the number of missing bytes, so it is worked out before the cut. The
    // 320 x 64 = 20480 pixel bytes end the file and are more than half of it, so halving leaves
    // the headers and flags whole.
    const std::size_t cut = damaged.size() / 2;
    damaged.resize(damaged.size() - cut);
    WriteFileBytes(dir.Path("damaged"), damaged);
    const Bytes before = ReadFileBytes(dir.Path("ours"));
    const std::string base = dir.Path("base"), ours = dir.Path("ours");
    const struct {
        std::vector<std::string> Words;
        std::string Err;
    } cases[] = {
        {{dir.Path("damaged"), ours, base},
         dir.Path("damaged") + ": sheet is " + std::to_string(cut) + " bytes short; tia merges only whole archives\n"},
        {{base, ours, dir.Path("s.bmp")}, dir.Path("s.bmp") + ": is a BMP image, not a tile archive.\n"},
        {{base, ours, dir.Path("none")}, dir.Path("none") + ": Cannot open file " + dir.Path("none") + ".\n"},
        {{base, ours, dir.Path("items")},
         dir.Path("items") + ": is items, the base " + base + " is terrain; tia merges archives of one kind\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Err);
        std::vector<std::string> words = {"merge"};
        words.insert(words.end(), c.Words.begin(), c.Words.end());
        const TRun run = Tia(words);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(ReadFileBytes(ours), before);
    }
}

// The commands that only read go on with a sheet cut short, and say so; a whole one gets no word.
TEST(ShortSheet, DiffShowAndPreviewSayWhatIsMissing) {
    TempDir dir;
    const TSheet sheet(2, 8);
    Write(dir.Path("whole"), sheet, Flags(20));
    Bytes damaged = ReadFileBytes(dir.Path("whole"));
    // A third of the file lies wholly in the pixels at its end, so the headers and flags still
    // read as usual.
    const std::size_t cut = damaged.size() / 3;
    damaged.resize(damaged.size() - cut);
    WriteFileBytes(dir.Path("short"), damaged);
    const std::string whole = dir.Path("whole"), cutShort = dir.Path("short");
    const std::string told =
        cutShort + ": sheet is " + std::to_string(cut) + " bytes short; its missing pixels read as black\n";
    // The short file is tried on either side of diff. Status 1 there comes from tiles whose
    // missing pixels read as black, since flags and count are the same. For show and preview the
    // gap is only a warning, and the status stays 0.
    const struct {
        std::vector<std::string> Words;
        int Status;
        std::string Err;
    } cases[] = {
        {{"diff", whole, cutShort}, 1, told},
        {{"diff", cutShort, whole}, 1, told},
        {{"diff", whole, whole}, 0, ""},
        {{"show", cutShort}, 0, told},
        {{"show", whole}, 0, ""},
        {{"preview", cutShort, "-o", dir.Path("p.png")}, 0, told},
        {{"preview", whole, "-o", dir.Path("q.png")}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Words[0] + " " + c.Words[1]);
        const TRun run = Tia(c.Words);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Err, c.Err);
    }
}

// ---- preview ----

TEST(Preview, DrawsTheSheetWithNumbersAndTheEditorsMarks) {
    TempDir dir;
    const TSheet sheet(2, 24);
    Write(dir.Path("a.tia"), sheet, Flags(20, {{0, 1}, {1, 2}, {2, 3}}));
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        const TRun run = Tia({"preview", dir.Path("a.tia"), "-o", dir.Path("p.png"), "--scale", std::to_string(scale)});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const TBitmapImage image = ReadPngFile(dir.Path("p.png"));
        ASSERT_EQ(image.Width, 320 * scale);
        ASSERT_EQ(image.Height, 64 * scale);
        // Turns a place given in tile pixels into one in the scaled image. The coordinates are
        // doubles so that a point 1.1 pixels off a mark can be asked for; at scale 3 that is 3.3
        // image pixels, cut to a whole one after the addition.
        auto at = [&](std::int32_t tile, double x, double y) {
            return image.Pixel(int((TTiles::TileX(tile) + x) * scale), int((TTiles::TileY(tile) + y) * scale));
        };
        auto markColour = [](int i) { return RGB(FlagMarks[i].Red, FlagMarks[i].Green, FlagMarks[i].Blue); };
        auto centre = [](int i, bool x) {
            return x ? FlagMarks[i].X + FlagMarks[i].Width / 2 : FlagMarks[i].Y + FlagMarks[i].Height / 2;
        };
        for (const auto& [tile, byte] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 0}})
            for (int i = 0; i < FlagCount; ++i) {
                const TColor inside = at(tile, centre(i, true), centre(i, false));
                // The pixel that the mark would cover, read from the unscaled sheet. Tiles 0 to 3
                // are in the first row, so y needs no TileY.
                const TColor drawn =
                    sheet.Bitmap->Pixel(int(TTiles::TileX(tile) + centre(i, true)), int(centre(i, false)));
                // The shift binds tighter than &, so this tests bit i of the byte. For 2, bit 0 is
                // clear and the drawing must show through; bit 1 is set and the mark's colour must
                // be there.
                EXPECT_EQ(inside, byte >> i & 1 ? markColour(i) : drawn) << tile << " " << i;
            }
        // The square's edge: black on its line, white just outside it (at scale 3, clear of the blend).
        if (scale == 3) {
            // Tile 1 is the one probed because its byte, 2, sets only this mark, so the other
            // cannot cover the edge.
            const TFlagMark& square = FlagMarks[1];
            EXPECT_EQ(at(1, square.X + square.Width / 2, square.Y), clBlack);
            EXPECT_EQ(at(1, square.X + square.Width / 2, square.Y - 1.1), clWhite);
        }
        EXPECT_EQ(at(12, 2, 26), clWhite);  // the "1" of 12
        EXPECT_EQ(at(12, 0, 31), clBlack);
    }
    EXPECT_EQ(Tia({"preview", dir.Path("a.tia"), "-o", dir.Path("q.png"), "--scale", "0"}).Status, 2);
    const TRun missing = Tia({"preview", dir.Path("none.tia"), "-o", dir.Path("q.png")});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Err, dir.Path("none.tia") + ": Cannot open file " + dir.Path("none.tia") + ".\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("q.png")));
}

// ---- flag files ----

TEST(FlagFiles, DeepJsonIsRefusedWithoutACrash) {
    // Nine is the first depth past the limit of 8. The large ones could exhaust the stack of a
    // parser that recurses once per level.
    for (const std::size_t depth : {9u, 100000u, 150000u}) {
        SCOPED_TRACE(depth);
        // The brackets are balanced, so the text is valid JSON and the error cannot be one of
        // syntax.
        const std::string text = std::string(depth, '[') + std::string(depth, ']');
        EXPECT_EQ(ErrorOf([&] { ReadFlagText(text, "json", TerrainKind); }),
                  "the JSON is nested deeper than 8 levels; a flag file is an array of objects");
    }
    // A value nested inside an entry is refused the same way; the flag file's own two levels read.
    EXPECT_NE(ErrorOf([&] { ReadFlagText(R"([{"tile": [[[[[[[[1]]]]]]]]}])", "json", TerrainKind); }), "");
    // The array and the object in it make two levels, well within 8. Pass is bit 0, so tile 2 maps
    // to 1.
    EXPECT_EQ(ReadFlagText(R"([{"tile": 2, "pass": true}])", "json", TerrainKind),
              (std::map<std::int32_t, std::uint8_t>{{2, 1}}));

    TempDir dir;
    WriteBmp(dir.Path("s.bmp"), 320, 64, 8);
    // The same refusal through the whole command, which puts the flag file's path before the
    // message and must leave no archive.
    WriteFileBytes(dir.Path("deep.json"), Text(std::string(150000, '[') + std::string(150000, ']')));
    const TRun run = Tia(
        {"pack", "--kind", "terrain", dir.Path("s.bmp"), "-o", dir.Path("a.tia"), "--flags", dir.Path("deep.json")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, dir.Path("deep.json") +
                           ": the JSON is nested deeper than 8 levels; a flag file is an array of objects.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("a.tia")));
}

}  // namespace
