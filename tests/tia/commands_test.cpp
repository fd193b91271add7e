// The tia commands run in-process: what they print, what they write, their exit status, and that a failure
// writes nothing.
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <nlohmann/json.hpp>

#include "errors.h"
#include "filesig.h"
#include "tia_support.h"

namespace {

using nlohmann::json;

// Tiles are 32 pixels square and ten to a row, so 320 x 64 holds exactly 20 of them. The tests
// that damage this sheet work on copies.
const Bytes Sheet2Rows = BmpBytes(320, 64, 8);

// Tells a file left alone from one replaced by a new file of the same content. If stat fails, the
// test is marked failed and the zeroed structure gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// ---- info ----

TEST(Info, ReportsKindCountSheetFormFileSizeAndFlagCounts) {
    struct Case {
        const char* Name;
        Bytes File;
        json Expected;  // without "file" and "file_size"
    };
    // Attribute bytes 0..19 of AttrPattern(20, 0): i * 37 + 1.
    int pass = 0, target = 0;
    // Bit 0 is pass for terrain and push for items, bit 1 is target or box, so the same two counts
    // serve both kinds. The shift binds tighter than the "&": a byte of 75 adds 1 to both.
    for (const std::uint8_t byte : AttrPattern(20)) pass += byte & 1, target += byte >> 1 & 1;
    const Case cases[] = {
        {"8 bits",
         Archive("TTerrTiles", 20, Sheet2Rows),
         {{"kind", "terrain"},
          {"count", 20},
          {"width", 320},
          {"height", 64},
          {"bits_per_pixel", 8},
          {"compression", "BI_RGB"},
          {"header", "info"},
          {"header_size", 40},
          {"flags", {{"pass", pass}, {"target", target}}}}},
        {"RLE8",
         Archive("TItemTiles", 20, Rle8Sheet(2)),
         {{"kind", "items"},
          {"count", 20},
          {"width", 320},
          {"height", 64},
          {"bits_per_pixel", 8},
          {"compression", "BI_RLE8"},
          {"header", "info"},
          {"header_size", 40},
          {"flags", {{"push", pass}, {"box", target}}}}},
        {"V5 header",
         Archive("TTerrTiles", 8, V5Sheet(1)),
         {{"kind", "terrain"},
          {"count", 8},
          {"width", 320},
          {"height", 32},
          {"bits_per_pixel", 24},
          {"compression", "BI_RGB"},
          {"header", "v5"},
          {"header_size", 124}}},
        {"core header",
         Archive("TItemTiles", 30, CoreSheet(3)),
         {{"kind", "items"},
          {"count", 30},
          {"width", 320},
          {"height", 96},
          {"bits_per_pixel", 4},
          {"compression", "BI_RGB"},
          {"header", "core"},
          {"header_size", 12}}},
        {"bit fields",
         Archive("TTerrTiles", 10, BitFieldSheet(1)),
         {{"kind", "terrain"},
          {"count", 10},
          {"width", 320},
          {"height", 32},
          {"bits_per_pixel", 16},
          {"compression", "BI_BITFIELDS"},
          {"header", "info"},
          {"header_size", 40}}},
    };
    TempDir dir;
    // The two words in front shift the files, so the archive of case i stands at args[i + 2].
    std::vector<std::string> args = {"info", "--json"};
    for (const Case& c : cases) {
        args.push_back(dir.Path(std::string(c.Name) + ".tia"));
        WriteFileBytes(args.back(), c.File);
    }
    const TRun run = Tia(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // Parsing the whole output at once shows that several files give one array and not one
    // document each.
    const json all = json::parse(run.Out);
    ASSERT_TRUE(all.is_array());
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        const json& got = all[i];
        EXPECT_EQ(got["file"], args[i + 2]);
        EXPECT_EQ(got["file_size"], cases[i].File.size());
        // The last three cases list no flags, so their counts are not compared, though the size
        // check below still requires the field to be there.
        for (const auto& [key, value] : cases[i].Expected.items()) EXPECT_EQ(got[key], value) << key;
        // Nine fields appear in the fullest expectation, flags among them; file, file_size and
        // missing_bytes make twelve.
        EXPECT_EQ(got.size(), 12u) << got.dump();  // no field more, none less
        EXPECT_EQ(got["missing_bytes"], 0);
    }

    // The text form says the same for one of them.
    const TRun text = Tia({"info", args[3]});
    EXPECT_EQ(text.Status, 0);
    // args[3] is the second archive, the RLE8 one, hence cases[1] and the item names push and box
    // for the two counts.
    EXPECT_EQ(text.Out, args[3] + ": items, 20 tiles\n" +
                            "  sheet: 320 x 64, 8 bits per pixel, BI_RLE8, info header (40 bytes)\n" +
                            "  file: " + std::to_string(cases[1].File.size()) + " bytes\n" + "  flagged: push " +
                            std::to_string(pass) + ", box " + std::to_string(target) + "\n");
}

TEST(Info, AFileThatDoesNotLoadGoesToStandardErrorAndTheRestAreReported) {
    TempDir dir;
    const std::string good = dir.Path("good.tia"), bad = dir.Path("bad.tia");
    WriteFileBytes(good, Archive("TTerrTiles", 20, Sheet2Rows));
    // Ten bytes end inside the 13-byte signature. The bad file is named first, so the good one is
    // reported only if the command carries on after a failure.
    WriteFileBytes(bad, Text("Varnsel_St"));
    for (const bool asJson : {false, true}) {
        SCOPED_TRACE(asJson);
        std::vector<std::string> args = {"info", bad, good};
        // The option goes in right after the command's name, ahead of both files.
        if (asJson) args.insert(args.begin() + 1, "--json");
        const TRun run = Tia(args);
        EXPECT_EQ(run.Status, 1);
        // The message is the same in both forms: info keeps failures out of its JSON, where check
        // makes them entries of the array.
        EXPECT_EQ(run.Err, bad + ": File signature not match.\n");
        if (asJson) {
            const json all = json::parse(run.Out);
            ASSERT_EQ(all.size(), 1u);
            EXPECT_EQ(all[0]["file"], good);
        } else {
            // rfind with position 0 can match at the start only, so this compares a prefix without
            // searching the rest.
            EXPECT_EQ(run.Out.rfind(good + ": terrain, 20 tiles\n", 0), 0u) << run.Out;
        }
    }
}

// ---- check ----

// Archives that do not load, built as the core's own tests build them, and the error box's text for each.
// The editor's Open tries terrain first: a damaged terrain archive reports the item attempt's mismatch.
struct THostile {
    const char* Name;
    Bytes File;
    // The message alone: the tests add the path in front and, for the text form, the line end.
    std::string Shown;
};
std::vector<THostile> HostileArchives() {
    // Most of the archives are items because of the order in which kinds are tried: a count of 0
    // says "No tiles." for items, while the same damage in a terrain archive ends as a signature
    // mismatch.
    const Bytes items = Cat({Text("Varnsel_Stock"), Text("TItemTiles")});
    const Bytes attrs = AttrPattern(20);
    Bytes notBm = Sheet2Rows;
    // The second letter of the "BM" mark that starts a bitmap file.
    notBm[1] = 'N';
    Bytes twoPlanes = Sheet2Rows;
    // The low byte of the plane count: 14 bytes of file header, then 12 bytes into the info
    // header. The format allows 1 there and nothing else.
    twoPlanes[26] = 2;
    // The items rows follow the order of reading: count, attributes, sheet header, then the
    // sheet's size against the count. 21 tiles need three rows of ten where the sheet has two. In
    // the last row the count equals the 20 attribute bytes plus the whole sheet, so the sheet is
    // swallowed as attributes and nothing is left for a bitmap, which gives the same message as a
    // file ending after its attributes.
    return {
        {"10 bytes", Text("Varnsel_St"), "File signature not match."},
        {"empty file", {}, "File signature not match."},
        {"terrain, count 0", Cat({Text("Varnsel_Stock"), Text("TTerrTiles"), Le32(0), Sheet2Rows}),
         "File signature not match."},
        {"items, count 0", Cat({items, Le32(0), Sheet2Rows}), "No tiles."},
        {"ends in the count", Cat({items, {0x14, 0x00}}), "Stream read error."},
        {"count -1", Cat({items, Le32(-1), attrs, Sheet2Rows}), "Range check error."},
        {"count INT_MIN", Cat({items, Le32(INT_MIN), attrs, Sheet2Rows}), "Range check error."},
        {"count too large", Cat({items, Le32(INT_MAX), attrs, Sheet2Rows}), "Out of memory."},
        {"sheet not BM", Cat({items, Le32(20), attrs, notBm}), "Bitmap image is not valid."},
        {"sheet with two planes", Cat({items, Le32(20), attrs, twoPlanes}), "Bitmap image is not valid."},
        {"ends in the sheet header", Cat({items, Le32(20), attrs, Bytes(Sheet2Rows.begin(), Sheet2Rows.begin() + 40)}),
         "Stream read error."},
        {"ends after the attributes", Cat({items, Le32(20), attrs}), "Width of tile bitmap is invalid."},
        {"319 wide", Cat({items, Le32(20), attrs, BmpBytes(319, 64, 8)}), "Width of tile bitmap is invalid."},
        {"21 tiles in two rows", Cat({items, Le32(21), AttrPattern(21), Sheet2Rows}),
         "Height of tile bitmap is invalid."},
        {"count beyond the file", Cat({items, Le32(std::int32_t(20 + Sheet2Rows.size())), attrs, Sheet2Rows}),
         "Width of tile bitmap is invalid."},
    };
}

TEST(Check, GoodArchivesPrintOkWithKindAndCount) {
    TempDir dir;
    const std::string terrain = dir.Path("T.TIA"), items = dir.Path("i.tia");
    WriteFileBytes(terrain, Archive("TTerrTiles", 20, Sheet2Rows));
    // Any case of letters in the signature and kind, as the editor's Open takes them.
    Bytes lower = Archive("TItemTiles", 15, Rle8Sheet(2));
    // 13 letters of signature and 10 of kind make 23. The loop must stop there, since the binary
    // count follows and a byte of it between 65 and 90 would be changed as well.
    for (std::size_t i = 0; i < 23; ++i) lower[i] = std::uint8_t(std::tolower(lower[i]));
    WriteFileBytes(items, lower);

    const TRun run = Tia({"check", terrain, items});
    EXPECT_EQ(run.Status, 0);
    // Results come in the order of the arguments. 15 tiles on two rows are accepted, as the last
    // row may be partly used.
    EXPECT_EQ(run.Out, terrain + ": ok, terrain, 20 tiles\n" + items + ": ok, items, 15 tiles\n");
    EXPECT_EQ(run.Err, "");
}

TEST(Check, HostileArchivesGiveTheEditorsMessageAndExitOne) {
    TempDir dir;
    const std::string good = dir.Path("good.tia");
    WriteFileBytes(good, Archive("TTerrTiles", 20, Sheet2Rows));
    // Both lists take the same files in the same order, so one set of expectations serves the text
    // run and the JSON run.
    std::vector<std::string> text = {"check", good}, asJson = {"check", "--json", good};
    std::string expectedErr;
    int n = 0;
    const auto hostile = HostileArchives();
    for (const THostile& h : hostile) {
        const std::string path = dir.Path("hostile" + std::to_string(n++) + ".tia");
        WriteFileBytes(path, h.File);
        text.push_back(path);
        asJson.push_back(path);
        // One line for each failure in argument order; the comparison below is exact, so an extra
        // or a reordered line fails the test.
        expectedErr += path + ": " + h.Shown + "\n";
    }
    // This file is never written. Its path shows twice in the text form, once as the prefix and
    // once inside the message.
    const std::string missing = dir.Path("missing.tia");
    text.push_back(missing);
    asJson.push_back(missing);
    expectedErr += missing + ": Cannot open file " + missing + ".\n";

    const TRun run = Tia(text);
    // One failure among the files is enough for status 1, even though the good archive is still
    // reported.
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, good + ": ok, terrain, 20 tiles\n");
    EXPECT_EQ(run.Err, expectedErr);

    const TRun doc = Tia(asJson);
    EXPECT_EQ(doc.Status, 1);
    // With --json a failure is an entry with "ok" false, so standard error stays empty while the
    // status is still 1.
    EXPECT_EQ(doc.Err, "");
    const json all = json::parse(doc.Out);
    // The two more are the good archive in front and the missing file at the end.
    ASSERT_EQ(all.size(), hostile.size() + 2);
    EXPECT_EQ(all[0], json({{"file", good}, {"ok", true}, {"kind", "terrain"}, {"count", 20}}));
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(hostile[i].Name);
        // text begins with the command and the good archive, so hostile file i is at i + 2 there.
        // The array has no command in it, which makes it i + 1.
        EXPECT_EQ(all[i + 1], json({{"file", text[i + 2]}, {"ok", false}, {"error", hostile[i].Shown}}));
    }
    EXPECT_EQ(all.back()["error"], "Cannot open file " + missing + ".");
}

TEST(Check, FileNamesThatAreNotUtf8StillMakeValidJson) {
    TempDir dir;
    const std::string path = dir.Path("\xC4\xE3.tia");  // Big5, not UTF-8
    WriteFileBytes(path, Archive("TTerrTiles", 20, Sheet2Rows));
    const TRun run = Tia({"check", "--json", path});
    EXPECT_EQ(run.Status, 0);
    const json all = json::parse(run.Out);
    EXPECT_EQ(all[0]["ok"], true);
    // 0xC4 opens a two-byte sequence that 0xE3 cannot continue, so each becomes a U+FFFD of its
    // own, EF BF BD in UTF-8. The JSON library refuses to write such bytes unless told to replace
    // them, so a plain dump would fail here.
    EXPECT_EQ(all[0]["file"], dir.Path("\xEF\xBF\xBD\xEF\xBF\xBD.tia"));  // each bad byte replaced
}

// ---- extract ----

TEST(Extract, WritesTheSheetByteForByteAsStored) {
    // Forms our writer would not produce, so a decode and re-encode would show; and bytes after the pixels.
    struct Case {
        const char* Name;
        const char* Kind;
        std::int32_t Count;
        // The exact bytes expected back, bytes after the pixels included.
        Bytes Sheet;
    };
    const Case cases[] = {
        {"RLE8", "TTerrTiles", 20, Rle8Sheet(2)},
        {"V5 header", "TItemTiles", 10, V5Sheet(1)},
        {"core header", "TTerrTiles", 25, CoreSheet(3)},
        {"trailing bytes", "TItemTiles", 20, Cat({Sheet2Rows, Text("after the pixels")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        WriteFileBytes(dir.Path("a.tia"), Archive(c.Kind, c.Count, c.Sheet));
        const TRun run = Tia({"extract", dir.Path("a.tia"), "-o", dir.Path("sheet.bmp")});
        EXPECT_EQ(run.Status, 0) << run.Err;
        // A successful extract prints nothing on either stream; joining the two checks both at
        // once.
        EXPECT_EQ(run.Out + run.Err, "");
        EXPECT_EQ(ReadFileBytes(dir.Path("sheet.bmp")), c.Sheet);
    }
}

TEST(Extract, WritesTheFlagsAsCsvOrJsonByExtension) {
    TempDir dir;
    // The values pair each state of bits 0 and 1 with various higher bits. 0xFC has neither flag
    // yet still lists as byte 252, and 0x81 lists as push with byte 129.
    const Bytes attrs = {0x00, 0x01, 0x02, 0xFF, 0xFC, 0x81, 0x42, 0x03, 0x10, 0x7E};
    WriteFileBytes(dir.Path("items.tia"), ArchiveBytes("TItemTiles", 10, attrs, BmpBytes(320, 32, 24)));
    // The upper-case ending shows that the format is chosen without regard to the case of the
    // extension.
    const TRun run = Tia({"extract", dir.Path("items.tia"), "-o", dir.Path("s.bmp"), "--flags", dir.Path("f.CSV")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFileBytes(dir.Path("f.CSV")), Text("tile,push,box,byte\n"
                                                     "0,0,0,0\n1,1,0,1\n2,0,1,2\n3,1,1,255\n4,0,0,252\n"
                                                     "5,1,0,129\n6,0,1,66\n7,1,1,3\n8,0,0,16\n9,0,1,126\n"));

    // s.bmp is there from the first run, so this also shows that extract replaces an existing
    // sheet without being asked to, where pack refuses.
    ASSERT_EQ(Tia({"extract", dir.Path("items.tia"), "-o", dir.Path("s.bmp"), "--flags", dir.Path("f.json")}).Status,
              0);
    const Bytes jsonBytes = ReadFileBytes(dir.Path("f.json"));
    const json rows = json::parse(jsonBytes.begin(), jsonBytes.end());
    ASSERT_EQ(rows.size(), attrs.size());
    // The byte is listed whole beside the two flags, so bits 2 to 7 are not lost in the JSON form.
    for (std::size_t i = 0; i < attrs.size(); ++i)
        EXPECT_EQ(rows[i],
                  json({{"tile", i}, {"push", bool(attrs[i] & 1)}, {"box", bool(attrs[i] & 2)}, {"byte", attrs[i]}}));
}

TEST(Extract, WritesNothingOnAnyError) {
    struct Case {
        const char* Name;
        Bytes Archive;
        std::vector<std::string> Args;  // after ARCHIVE; names are in the scratch folder
        int Status;
        std::string Err;  // the start of it
    };
    const Bytes good = Archive("TTerrTiles", 20, Sheet2Rows);
    // The last two cases name a folder that does not exist, once for each output. When the flag
    // file is the one that fails, the sheet could have been written, so that case shows that
    // neither output appears unless both can.
    const Case cases[] = {
        {"archive that does not load",
         Text("Varnsel_St"),
         {"-o", "s.bmp", "--flags", "f.csv"},
         1,
         "a.tia: File signature not match."},
        {"flag file of another format", good, {"-o", "s.bmp", "--flags", "f.txt"}, 2, "\"f.txt\": a flag file must"},
        {"sheet cannot be created", good, {"-o", "no/s.bmp", "--flags", "f.csv"}, 1, "no/s.bmp: Cannot create file"},
        {"flags cannot be created", good, {"-o", "s.bmp", "--flags", "no/f.csv"}, 1, "no/f.csv: Cannot create file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        // Working inside the folder lets the cases use bare names, which the messages then repeat
        // without a path in front.
        ASSERT_EQ(chdir(dir.Dir().c_str()), 0);
        WriteFileBytes("a.tia", c.Archive);
        std::vector<std::string> args = {"extract", "a.tia"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TRun run = Tia(args);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Err.rfind(c.Err, 0), 0u) << run.Err;
        // The listing covers half-written outputs and temporary files alike.
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.tia"});
        // The working directory belongs to the whole process and would carry over into later cases
        // and tests.
        ASSERT_EQ(chdir("/"), 0);
    }
}

// ---- pack ----

// What the editor writes: New of the kind, Import, the bytes set, Save.
Bytes EditorSave(const TKind& kind, const std::string& sheet, const std::map<std::int32_t, std::uint8_t>& bytes,
                 const std::string& path) {
    // Goes through the tile classes directly and not through the command, so the expected bytes do
    // not depend on the code under test. The import comes before SetAttr because the numbers refer
    // to tiles of the imported sheet. The file stays at path afterwards.
    auto tiles = kind.Make();
    tiles->ImportBitmap(sheet);
    for (const auto& [tile, byte] : bytes) tiles->SetAttr(tile, byte);
    tiles->SaveToFile(path);
    return ReadFileBytes(path);
}

TEST(Pack, WritesWhatTheEditorsSaveWritesByteForByte) {
    struct Sheet {
        const char* Name;
        Bytes File;
    };
    auto ownTable = PatternBitmap(320, 96, 8);
    ownTable->MutableImage().Colors = OwnColorTable();
    const Sheet sheets[] = {
        {"8 bits, own table", BmpBytes(*ownTable)},
        {"24 bits, 200 wide, 70 high", BmpBytes(200, 70, 24)},
        {"4 bits, 640 wide", BmpBytes(640, 64, 4)},
        {"RLE8", Rle8Sheet(2)},
        {"core header", CoreSheet(1)},
        {"V5 header", V5Sheet(2)},
    };
    // The same ticks as the CSV text below: the first flag is worth 1 and the second 2, so "7,1,1"
    // is 3. Tile 9 is the highest used because the core header sheet has a single row, tiles 0 to
    // 9.
    const std::map<std::int32_t, std::uint8_t> ticked = {{0, 1}, {3, 2}, {7, 3}, {9, 1}};
    for (const TKind& kind : Kinds()) {
        // Kinds() gives class names, while the command line takes "terrain" or "items" and the CSV
        // header wants the flag names of that kind.
        const bool terrain = std::string(kind.Name) == "TTerrTiles";
        const std::string name = terrain ? "terrain" : "items";
        const std::string header = terrain ? "tile,pass,target\n" : "tile,push,box\n";
        for (const Sheet& s : sheets) {
            SCOPED_TRACE(name + ", " + s.Name);
            TempDir dir;
            WriteFileBytes(dir.Path("s.bmp"), s.File);
            WriteFileBytes(dir.Path("f.csv"), Text(header + "0,1,0\n3,0,1\n7,1,1\n9,1,0\n"));
            const Bytes expected = EditorSave(kind, dir.Path("s.bmp"), ticked, dir.Path("editor.tia"));
            // The reference for packing without a flag file: no attribute byte is set after the
            // import.
            const Bytes unticked = EditorSave(kind, dir.Path("s.bmp"), {}, dir.Path("editor0.tia"));

            TRun run =
                Tia({"pack", "--kind", name, dir.Path("s.bmp"), "-o", dir.Path("a.tia"), "--flags", dir.Path("f.csv")});
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(ReadFileBytes(dir.Path("a.tia")), expected);
            // A second output name is needed, as pack refuses to write over a.tia without --force
            // or --keep-flags.
            run = Tia({"pack", "--kind", name, dir.Path("s.bmp"), "-o", dir.Path("b.tia")});
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(ReadFileBytes(dir.Path("b.tia")), unticked);
        }
    }
}

// A flag file from extract packs back into the same attribute bytes, bits 2 to 7 included, in either form.
TEST(Pack, TakesBackWhatExtractWrote) {
    for (const char* ext : {"csv", "json"}) {
        SCOPED_TRACE(ext);
        TempDir dir;
        // The extension alone selects the format, both when extract writes the file and when pack
        // reads it.
        const std::string flags = dir.Path(std::string("f.") + ext);
        TItemTiles original;
        WriteBmp(dir.Path("in.bmp"), 320, 64, 8);
        original.ImportBitmap(dir.Path("in.bmp"));
        SetAttrs(original, AttrPattern(20, 0x55));
        original.SaveToFile(dir.Path("a.tia"));

        ASSERT_EQ(Tia({"extract", dir.Path("a.tia"), "-o", dir.Path("s.bmp"), "--flags", flags}).Status, 0);
        const TRun run = Tia({"pack", "--kind", "items", dir.Path("s.bmp"), "-o", dir.Path("b.tia"), "--flags", flags});
        EXPECT_EQ(run.Status, 0) << run.Err;
        // The whole files can be compared because a.tia came from the core's own save, so its
        // sheet is already in the form that pack writes. An RLE sheet would come back uncompressed
        // and differ.
        EXPECT_EQ(ReadFileBytes(dir.Path("b.tia")), ReadFileBytes(dir.Path("a.tia")));
    }
}

TEST(Pack, FlagFileRules) {
    struct Case {
        const char* Name;
        const char* File;  // f.csv or f.json
        std::string Text;
        std::string Err;  // "" when it packs; else the message after "f.xxx: "
        // The attribute bytes expected for the listed tiles; a tile that is not listed stays 0.
        // Used by the cases that pack.
        std::map<std::int32_t, std::uint8_t> Bytes;
    };
    const Case cases[] = {
        {"byte column left empty", "f.csv", "tile,pass,target,byte\n2,1,1,\n5,0,1,\n", "", {{2, 3}, {5, 2}}},
        {"byte keeps its high bits", "f.csv", "tile,pass,target,byte\r\n4,1,0,253\r\n\r\n", "", {{4, 253}}},
        {"JSON without bytes or flags", "f.json", R"([{"tile":1,"pass":true},{"tile":6}])", "", {{1, 1}, {6, 0}}},
        {"JSON byte alone", "f.json", R"([{"tile":3,"byte":130}])", "", {{3, 130}}},
        {"CSV of the other kind", "f.csv", "tile,push,box\n1,1,0\n", "line 1: flag \"push\" is not one of terrain", {}},
        {"JSON of the other kind", "f.json", R"([{"tile":1,"box":true}])", "entry 0: flag \"box\" is not one of", {}},
        {"byte against its flags", "f.csv", "tile,pass,target,byte\n1,0,0,1\n", "line 2: byte 1 does not match", {}},
        {"tile listed twice", "f.json", R"([{"tile":1},{"tile":1}])", "entry 1: tile 1 is listed twice", {}},
        {"tile beyond the sheet", "f.csv", "tile,pass,target\n20,1,0\n", "tile 20 is not in the sheet's 20 tiles", {}},
        {"negative tile", "f.json", R"([{"tile":-1}])", "entry 0: tile -1 is out of range", {}},
        {"flag not 0 or 1", "f.csv", "tile,pass,target\n1,yes,0\n", "line 2: pass must be 0 or 1", {}},
        {"short line", "f.csv", "tile,pass,target\n1,1\n", "line 2: 2 fields, expected 3", {}},
        {"no header", "f.csv", "", "no header line", {}},
        {"unknown JSON field", "f.json", R"([{"tile":1,"walk":true}])", "entry 0: unknown field \"walk\"", {}},
        {"not JSON", "f.json", "[{", "[json.exception.parse_error", {}},
        {"byte too large", "f.json", R"([{"tile":1,"byte":256}])", "entry 0: byte 256 is out of range", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        // 20 tiles, numbered 0 to 19, so tile 20 in the cases is the first one outside.
        WriteBmp(dir.Path("s.bmp"), 320, 64, 8);
        WriteFileBytes(dir.Path(c.File), Text(c.Text));
        const std::vector<std::string> before = dir.Entries();
        const TRun run =
            Tia({"pack", "--kind", "terrain", dir.Path("s.bmp"), "-o", dir.Path("a.tia"), "--flags", dir.Path(c.File)});
        if (c.Err.empty()) {
            EXPECT_EQ(run.Status, 0) << run.Err;
            // The command was told terrain, so the first entry of Kinds() has to be the terrain
            // kind for this reference to match.
            EXPECT_EQ(ReadFileBytes(dir.Path("a.tia")),
                      EditorSave(Kinds()[0], dir.Path("s.bmp"), c.Bytes, dir.Path("editor.tia")));
        } else {
            // What is wrong inside a flag file gives 1; a flag file whose name has the wrong
            // extension counts as a usage error and gives 2.
            EXPECT_EQ(run.Status, 1);
            EXPECT_EQ(run.Err.rfind(dir.Path(c.File) + ": " + c.Err, 0), 0u) << run.Err;
            // Neither the archive nor a temporary file may be left after a refused flag file.
            EXPECT_EQ(dir.Entries(), before);
        }
    }
}

TEST(Pack, BadSheetsGiveTheCoresMessageAndLeaveAnExistingArchiveAlone) {
    Bytes notBm = BmpBytes(320, 64, 24);
    notBm[0] = 'X';
    Bytes twoPlanes = BmpBytes(320, 64, 24);
    twoPlanes[26] = 2;
    // The source of two cut files: 30 bytes end 16 bytes into the info header, and 14 + 40 + 100
    // bytes end 100 bytes into the colour table.
    const Bytes good8 = BmpBytes(320, 96, 8);
    // Zero pixels wide and 2^31 - 1 rows: 320 columns of it would not fit the pixel limit.
    const Bytes tall = ZeroWidthBmp(0x7FFFFFFF);
    struct Case {
        const char* Name;
        Bytes Sheet;  // empty: no file
        std::string Shown;
    };
    // A sheet 31 pixels high is one short of a tile, so it has no full row and yields no tiles.
    const Case cases[] = {
        {"missing", {}, "Cannot open file "},
        {"not BM", notBm, "Bitmap image is not valid."},
        {"two planes", twoPlanes, "Bitmap image is not valid."},
        {"ends in the info header", Bytes(good8.begin(), good8.begin() + 30), "Stream read error."},
        {"ends in the colour table", Bytes(good8.begin(), good8.begin() + 14 + 40 + 100), "Stream read error."},
        {"too tall to make tiles of", tall, "Out of memory."},
        {"less than one tile row", BmpBytes(320, 31, 24), "No tiles."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string sheet = dir.Path("s.bmp"), archive = dir.Path("a.tia");
        if (!c.Sheet.empty()) WriteFileBytes(sheet, c.Sheet);
        // A valid archive at the output path, so that any early write to it would show.
        const Bytes old = Archive("TItemTiles", 20, Sheet2Rows);
        WriteFileBytes(archive, old);
        const std::vector<std::string> before = dir.Entries();
        // --force takes away the refusal to replace an existing file, so the sheet is the one
        // reason left to fail.
        const TRun run = Tia({"pack", "--kind", "items", sheet, "-o", archive, "--force"});
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err.rfind(sheet + ": " + c.Shown, 0), 0u) << run.Err;
        // The check above compares just the start of the message; this one makes sure the line is
        // also finished.
        EXPECT_EQ(run.Err.back(), '\n');
        EXPECT_EQ(ReadFileBytes(archive), old);
        EXPECT_EQ(dir.Entries(), before);
    }
}

// ---- flags ----

TEST(Flags, ListsEachTilesFlagsAsCsvOrJson) {
    TempDir dir;
    // Three tiles on a row with room for ten, so the listing must end at the count and not at the
    // sheet's edge. 0xFE is the second flag without the first, and its other bits must show in the
    // byte column.
    const Bytes attrs = {0x01, 0xFE, 0x03};
    WriteFileBytes(dir.Path("t.tia"), ArchiveBytes("TTerrTiles", 3, attrs, BmpBytes(320, 32, 8)));
    TRun run = Tia({"flags", dir.Path("t.tia")});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "tile,pass,target,byte\n0,1,0,1\n1,0,1,254\n2,1,1,3\n");
    run = Tia({"flags", "--json", dir.Path("t.tia")});
    EXPECT_EQ(run.Status, 0);
    // Comparing parsed documents leaves spacing and the order of fields open.
    EXPECT_EQ(json::parse(run.Out), json::parse(R"([{"tile":0,"pass":true,"target":false,"byte":1},
                                                    {"tile":1,"pass":false,"target":true,"byte":254},
                                                    {"tile":2,"pass":true,"target":true,"byte":3}])"));
}

TEST(Flags, SetAndClearChangeOnlyTheNamedBits) {
    struct Case {
        const char* Kind;
        std::vector<std::string> Changes;
        std::map<std::int32_t, std::pair<std::uint8_t, std::uint8_t>> Bits;  // tile -> bits set, bits cleared
    };
    std::map<std::int32_t, std::pair<std::uint8_t, std::uint8_t>> noTarget;
    // Nothing set and bit 1 cleared on each of the 20 tiles, which the range 0-19 must reach at
    // both ends.
    for (std::int32_t tile = 0; tile < 20; ++tile) noTarget[tile] = {0, 2};
    // The third case repeats --set and mixes it with --clear on one tile, where box ends up set
    // and push cleared. The last shows that a tile named twice and a range of one tile, 6-6, are
    // both accepted.
    const Case cases[] = {
        {"TTerrTiles",
         {"--set", "3,7-12:pass,target"},
         {{3, {3, 0}}, {7, {3, 0}}, {8, {3, 0}}, {9, {3, 0}}, {10, {3, 0}}, {11, {3, 0}}, {12, {3, 0}}}},
        {"TTerrTiles", {"--clear", "0-19:target"}, noTarget},
        {"TItemTiles", {"--set", "0:box", "--clear", "0:push", "--set", "19:push"}, {{0, {2, 1}}, {19, {1, 0}}}},
        {"TItemTiles", {"--clear", "5,5,6-6:push,box"}, {{5, {0, 3}}, {6, {0, 3}}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Path("a.tia");
        // The pattern's bytes also use bits 2 to 7, so a command that rebuilt a byte from its two
        // flags would be caught.
        const Bytes attrs = AttrPattern(20, 0x5A);
        WriteFileBytes(path, ArchiveBytes(c.Kind, 20, attrs, Sheet2Rows));
        std::vector<std::string> args = {"flags", path};
        args.insert(args.end(), c.Changes.begin(), c.Changes.end());
        SCOPED_TRACE(c.Changes[1]);
        const TRun run = Tia(args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out + run.Err, "");

        Bytes expected = attrs;
        for (std::int32_t tile = 0; tile < 20; ++tile) {
            auto& byte = expected[std::size_t(tile)];
            // Sets first and clears second: a byte of 0x41 with {2, 1} becomes 0x43 and then 0x42.
            // Tiles missing from the map must keep their byte exactly.
            if (auto it = c.Bits.find(tile); it != c.Bits.end())
                byte = std::uint8_t((byte | it->second.first) & ~it->second.second);
        }
        // The core reads back the changed bytes; the sheet is the editor's save of it.
        const auto tiles = OpenTiles(path);
        EXPECT_EQ(tiles->ClassName(), c.Kind);
        EXPECT_EQ(AttrsOf(*tiles), expected);
        // No temporary or backup file may be left beside the archive.
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.tia"});
    }
}

TEST(Flags, AnArchiveWhoseFlagsAlreadyReadSoIsNotWritten) {
    TempDir dir;
    const std::string path = dir.Path("a.tia");
    // An RLE sheet, which a save would write uncompressed.
    const Bytes file = ArchiveBytes("TTerrTiles", 2, {0x03, 0x00}, Rle8Sheet(1));
    WriteFileBytes(path, file);
    // Read before the run. Equal bytes alone would not tell an untouched file from one replaced by
    // an identical copy.
    const ino_t inode = InodeOf(path);
    // Tile 0 holds 0x03 and tile 1 holds 0x00, so both requests already hold and the command has
    // nothing to change.
    const TRun run = Tia({"flags", path, "--set", "0:pass,target", "--clear", "1:pass"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFileBytes(path), file);
    EXPECT_EQ(InodeOf(path), inode);
}

TEST(Flags, WrongChangesExitTwoAndWriteNothing) {
    struct Case {
        std::vector<std::string> Changes;
        std::string Err;  // the start of it; "@" stands for the archive's path
    };
    // Messages starting with "@" name the archive, as they concern its kind, its tile count or one
    // of its tiles; the others quote the argument itself. "push" is a flag of the other kind,
    // while "fly" belongs to neither, hence the two wordings. In the fourth case the clear range
    // 1-4 covers tile 3, whose pass flag is also set. 99999999999 does not fit a 32-bit tile
    // number.
    const Case cases[] = {
        {{"--set", "1:push"}, "@: flag \"push\" is not one of terrain (pass, target)"},
        {{"--clear", "1-2:pass,box"}, "@: flag \"box\" is not one of terrain"},
        {{"--set", "20:pass"}, "@: tile 20 is beyond its 20 tiles"},
        {{"--set", "3:pass", "--clear", "1-4:pass,target"}, "@: tile 3 has a flag both set and cleared"},
        {{"--set", "3"}, "\"3\": tiles and flags must be split by ':'"},
        {{"--set", "x:pass"}, "\"x:pass\": \"x\" is no tile number or range"},
        {{"--set", "5-2:pass"}, "\"5-2:pass\": \"5-2\" is no tile number or range"},
        {{"--set", "-1:pass"}, "\"-1:pass\": \"-1\" is no tile number"},
        {{"--set", "1,:pass"}, "\"1,:pass\": \"\" is no tile number"},
        {{"--set", "99999999999:pass"}, "\"99999999999:pass\": \"99999999999\" is no tile number"},
        {{"--set", "1:fly"}, "\"1:fly\": \"fly\" is no flag"},
        {{"--set", "1:"}, "\"1:\": \"\" is no flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Changes[1]);
        TempDir dir;
        const std::string path = dir.Path("a.tia");
        const Bytes file = Archive("TTerrTiles", 20, Sheet2Rows);
        WriteFileBytes(path, file);
        std::vector<std::string> args = {"flags", path};
        args.insert(args.end(), c.Changes.begin(), c.Changes.end());
        const TRun run = Tia(args);
        // Status 2 even where the archive's own kind or count rules the change out: the command
        // line is at fault, not the file.
        EXPECT_EQ(run.Status, 2);
        std::string err = c.Err;
        if (err[0] == '@') err.replace(0, 1, path);
        EXPECT_EQ(run.Err.rfind(err, 0), 0u) << run.Err;
        EXPECT_EQ(ReadFileBytes(path), file);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.tia"});
    }
}

TEST(Flags, AnArchiveThatDoesNotLoadIsNotWritten) {
    TempDir dir;
    const std::string path = dir.Path("a.tia");
    // Loads as far as the sheet, which is too small for its count: nothing must write the half-read set.
    const Bytes file = Archive("TTerrTiles", 21, Sheet2Rows);
    WriteFileBytes(path, file);
    const TRun run = Tia({"flags", path, "--set", "0:pass"});
    EXPECT_EQ(run.Status, 1);
    // 21 tiles need a third row that the sheet lacks. The terrain attempt fails on that, and the
    // item attempt that follows reports the kind it does not recognise.
    EXPECT_EQ(run.Err, path + ": File signature not match.\n");
    EXPECT_EQ(ReadFileBytes(path), file);
}

// ---- the command line ----

TEST(CommandLine, HelpForTheToolAndEveryCommand) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"},
                                                                                      {"info", "--help"},
                                                                                      {"check", "-h"},
                                                                                      {"extract", "--help"},
                                                                                      {"pack", "--help"},
                                                                                      {"flags", "--help"}}) {
        SCOPED_TRACE(args[0]);
        const TRun run = Tia(args);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "");
        // Just the first entry has a single argument, and it asks for the help of the tool as a
        // whole; the others must show the usage of their own command.
        const std::string usage = args.size() == 1 ? "Usage: tia [OPTIONS] SUBCOMMAND" : "Usage: tia " + args[0];
        EXPECT_NE(run.Out.find(usage), std::string::npos) << run.Out;
    }
    const TRun version = Tia({"--version"});
    EXPECT_EQ(version.Status, 0);
    // Checks the tool's name and leaves the version number open.
    EXPECT_EQ(version.Out.rfind("tia ", 0), 0u) << version.Out;
}

TEST(CommandLine, UsageErrorsExitTwoAndSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> Args;
        std::string Says;
    };
    // a.tia exists in none of these cases, yet the status is 2 and not 1: the arguments are judged
    // before a missing archive could matter.
    const Case cases[] = {
        {{}, "A subcommand is required"},
        {{"unpack", "a.tia"}, "unpack"},
        {{"info"}, "FILE is required"},
        {{"check", "--xml", "a.tia"}, "--xml"},
        {{"extract", "a.tia"}, "--output is required"},
        {{"pack", "s.bmp", "-o", "a.tia"}, "--kind is required"},
        {{"pack", "--kind", "walls", "s.bmp", "-o", "a.tia"}, "walls"},
        {{"pack", "--kind", "terrain", "s.bmp", "-o", "a.tia", "--flags", "f.txt"}, "must end in .csv or .json"},
        {{"flags"}, "ARCHIVE is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Says);
        TempDir dir;
        ASSERT_EQ(chdir(dir.Dir().c_str()), 0);
        // A good sheet is in place, so the pack cases can fail for their arguments alone.
        WriteBmp("s.bmp", 320, 64, 8);
        const TRun run = Tia(c.Args);
        EXPECT_EQ(run.Status, 2);
        // Looks for the words anywhere in the output, so the text around them is free to change.
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"s.bmp"});
        ASSERT_EQ(chdir("/"), 0);
    }
}

}  // namespace

namespace {

// ---- pack onto an existing file ----

TEST(PackOverExisting, RefusesUnlessForcedAndKeepsFlagsByTileNumber) {
    // The existing archive: 30 terrain tiles, tiles 2, 25 and 27 flagged (and one byte with only other bits).
    Bytes attrs(30, 0);
    // Tile 4 has bit 6 only, so it does not count as flagged and the archive has three flagged
    // tiles. 0x82 on tile 27 is the second flag plus a high bit. When flags are kept, these bytes
    // must come through whole.
    attrs[2] = 0x01, attrs[25] = 0x03, attrs[27] = 0x82, attrs[4] = 0x40;
    const Bytes existing = ArchiveBytes("TTerrTiles", 30, attrs, BmpBytes(320, 96, 8));
    struct Case {
        const char* Name;
        Bytes Existing;  // empty: no file
        std::vector<std::string> Options;
        // Rows of ten tiles: 2 makes 20 tiles, fewer than the existing 30, and 4 makes 40, more
        // than it has.
        int SheetRows;
        int Status;
        std::string Said;  // standard error, "@" standing for the archive's path
        Bytes Attrs;       // of the archive written; empty when nothing may be written
    };
    // The bytes of the first tiles, for a sheet with fewer tiles than the archive.
    auto cut = [&](std::size_t count) { return Bytes(attrs.begin(), attrs.begin() + std::ptrdiff_t(count)); };
    // With --force alone the old flags are gone, so 20 zero bytes are expected. With 20 tiles
    // kept, just tile 2 is flagged among them, while 25 and 27 are in the dropped range: 1 and 2
    // in the messages. With 40 tiles the ten new ones start at 0.
    const Case cases[] = {
        {"refused",
         existing,
         {},
         2,
         1,
         "@ exists: terrain, 30 tiles, 3 flagged; nothing was written (--force replaces it, --keep-flags keeps its "
         "flags)\n",
         {}},
        {"refused over another file",
         BmpBytes(320, 32, 8),
         {},
         2,
         1,
         "@ exists: a BMP image; nothing was written (--force replaces it, --keep-flags keeps its flags)\n",
         {}},
        {"forced", existing, {"--force"}, 2, 0, "", Bytes(20, 0)},
        {"flags kept, fewer tiles",
         existing,
         {"--keep-flags"},
         2,
         0,
         "@: kept the flags of tiles 0\u201319, 1 flagged\n"
         "@: dropped the flags of tiles 20\u201329, 2 flagged, beyond the sheet's 20 tiles\n",
         cut(20)},
        {"flags kept, more tiles",
         existing,
         {"--keep-flags"},
         4,
         0,
         "@: kept the flags of tiles 0\u201329, 3 flagged\n",
         Cat({attrs, Bytes(10, 0)})},
        {"flags kept, a flag file over them",
         existing,
         {"--keep-flags", "--flags", "f.csv"},
         3,
         0,
         "@: kept the flags of tiles 0\u201329, 3 flagged\n",
         [&] {
             // Works on a copy, since the other cases need attrs unchanged. The flag file lists
             // tile 2 as target only, so its 0x01 becomes 0x02 and is not merged into 0x03; the
             // tiles it does not list keep their old bytes.
             Bytes a = attrs;
             a[2] = 0x02;
             return a;
         }()},
        {"kept from another kind",
         ArchiveBytes("TItemTiles", 30, attrs, BmpBytes(320, 96, 8)),
         {"--keep-flags"},
         2,
         1,
         "@: is items; --keep-flags keeps flags of the same kind; nothing was written.\n",
         {}},
        {"nothing to keep",
         {},
         {"--keep-flags"},
         2,
         1,
         "@: does not exist, so it has no flags to keep; nothing was written.\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string archive = dir.Path("GROUND.TIA");
        WriteBmp(dir.Path("s.bmp"), 320, 32 * c.SheetRows, 8);
        // Written for each case, though just one names it, so the folder listing taken below
        // already includes it.
        WriteFileBytes(dir.Path("f.csv"), Text("tile,pass,target\n2,0,1\n"));
        if (!c.Existing.empty()) WriteFileBytes(archive, c.Existing);
        const std::vector<std::string> before = dir.Entries();
        std::vector<std::string> args = {"pack", "--kind", "terrain", dir.Path("s.bmp"), "-o", archive};
        // The flag file's name is the one option that is a path and needs the folder in front.
        for (const std::string& option : c.Options) args.push_back(option == "f.csv" ? dir.Path(option) : option);
        const TRun run = Tia(args);
        EXPECT_EQ(run.Status, c.Status);
        std::string said = c.Said;
        // Some messages hold the mark more than once, so the search repeats until none is left.
        // This ends only if the archive's path contains no "@" itself.
        for (std::size_t at; (at = said.find('@')) != std::string::npos;) said.replace(at, 1, archive);
        EXPECT_EQ(run.Err, said);
        if (c.Attrs.empty()) {
            EXPECT_EQ(dir.Entries(), before);
            // The case without an existing archive has nothing to compare; the listing above
            // already shows that none was created.
            if (!c.Existing.empty()) {
                EXPECT_EQ(ReadFileBytes(archive), c.Existing);
            }
            continue;
        }
        const auto tiles = OpenTiles(archive);
        EXPECT_EQ(AttrsOf(*tiles), c.Attrs);
        // The sheet must be the new one even when the flags come from the old archive, and the row
        // count tells the two apart where they differ in height.
        EXPECT_EQ(tiles->RowCount(), c.SheetRows);
    }
}

}  // namespace
