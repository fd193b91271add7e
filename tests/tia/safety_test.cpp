// tia loses no file: outputs that are inputs, sheets shorter than their headers, what the import rules cut
// or fill, files of other formats, flag names in any case and "all"; and PNG sheets in and out.
#include <unistd.h>

#include "png_bytes.h"
#include "tia_support.h"

namespace {

using namespace std::string_literals;

// Runs the tool in-process through Tia() and checks the exit status, the messages and the files
// left on disk wherever a command could lose data. A test builds its input in a scratch folder,
// runs one or more commands and reads the files back. In these tests status 1 means that a file's
// content was refused, and 2 that the command line cannot be carried out. They share only this
// constant sheet: 320 x 64 pixels, two rows of ten 32 x 32 tiles, so an archive on it holds up to
// 20.
const Bytes Sheet2Rows = BmpBytes(320, 64, 8);

// ---- an output that is an input ----

TEST(SameFile, AnOutputThatIsAnInputExitsTwoBeforeAnythingIsWritten) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;  // in the scratch folder: a.tia, s.bmp, f.csv exist; link.tia -> a.tia,
                                        // hard.tia is a.tia's second name, arch.csv -> a.tia
    };
    // The cases name one file in different ways. Comparing names as text would catch a.tia onto
    // a.tia but not link.tia; resolving links would still miss hard.tia, a second name of the same
    // inode; and out.csv does not exist yet, so that clash can show only from the names.
    const Case cases[] = {
        {"extract onto its archive", {"extract", "a.tia", "-o", "a.tia"}},
        {"extract onto its archive by a symbolic link", {"extract", "a.tia", "-o", "link.tia"}},
        {"extract onto its archive by a hard link", {"extract", "hard.tia", "-o", "a.tia", "--format", "png"}},
        {"extract's flags onto its archive", {"extract", "a.tia", "-o", "new.bmp", "--flags", "./arch.csv"}},
        {"extract's two outputs one file", {"extract", "a.tia", "-o", "out.csv", "--flags", "out.csv"}},
        {"pack onto its sheet", {"pack", "--kind", "terrain", "s.bmp", "-o", "s.bmp"}},
        {"pack onto its flag file", {"pack", "--kind", "terrain", "s.bmp", "-o", "f.csv", "--flags", "f.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        ASSERT_EQ(chdir(dir.Dir().c_str()), 0);
        const Bytes archive = Archive("TTerrTiles", 20, Sheet2Rows), csv = Text("tile,pass,target\n1,1,0\n");
        WriteFileBytes("a.tia", archive);
        WriteFileBytes("s.bmp", Sheet2Rows);
        WriteFileBytes("f.csv", csv);
        ASSERT_EQ(symlink("a.tia", "link.tia"), 0);
        ASSERT_EQ(link("a.tia", "hard.tia"), 0);
        ASSERT_EQ(symlink("a.tia", "arch.csv"), 0);
        // Taken after the links are made, so the comparison at the end shows that no new.bmp,
        // out.csv or temporary file was left behind.
        const std::vector<std::string> before = dir.Entries();
        const TRun run = Tia(c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find("nothing was written"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadFileBytes("a.tia"), archive);
        EXPECT_EQ(ReadFileBytes("s.bmp"), Sheet2Rows);
        EXPECT_EQ(ReadFileBytes("f.csv"), csv);
        EXPECT_EQ(dir.Entries(), before);
        // The working directory belongs to the whole process, so it is moved away while the folder
        // still exists; later cases and tests must not inherit it.
        ASSERT_EQ(chdir("/"), 0);
    }
}

// ---- sheets shorter than their headers ----

TEST(ShortSheet, CheckAndInfoReportItFlagsRefusesToRewriteItUnlessForced) {
    TempDir dir;
    const std::string path = dir.Path("T.TIA");
    // 100 tiles on a 320 x 320 8-bit sheet, cut after 5000 bytes as `head -c 5000` would.
    const Bytes whole = Archive("TTerrTiles", 100, BmpBytes(320, 320, 8));
    // Pins the size that the messages below rest on: 103605 - 5000 = 98605 missing bytes. The last
    // 320 x 320 = 102400 bytes are pixels and 1205 come before them, so a cut at 5000 leaves the
    // headers, flags and colour table whole.
    ASSERT_EQ(whole.size(), 103605u);
    const Bytes cut(whole.begin(), whole.begin() + 5000);
    WriteFileBytes(path, cut);

    TRun run = Tia({"check", path});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, path + ": sheet is 98605 bytes short.\n");
    run = Tia({"check", "--json", path});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("\"error\": \"sheet is 98605 bytes short.\""), std::string::npos) << run.Out;

    // info describes the file instead of judging it, so the same damage gives status 0.
    run = Tia({"info", path});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("  file: 5000 bytes, 98605 bytes of the sheet missing (read as 0)\n"), std::string::npos)
        << run.Out;
    run = Tia({"info", "--json", path});
    EXPECT_NE(run.Out.find("\"missing_bytes\": 98605"), std::string::npos) << run.Out;

    // Listing is harmless; a change would write the black pixels back for good.
    EXPECT_EQ(Tia({"flags", path}).Status, 0);
    run = Tia({"flags", path, "--set", "1:pass"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err.rfind(path + ": sheet is 98605 bytes short; writing it would keep", 0), 0u) << run.Err;
    EXPECT_EQ(ReadFileBytes(path), cut);

    // --force accepts the loss: the file grows back to its full size with the filler stored as
    // pixels, and check can no longer tell that anything was missing.
    run = Tia({"flags", path, "--set", "1:pass", "--force"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFileBytes(path).size(), whole.size());
    EXPECT_EQ(Tia({"check", path}).Status, 0);
}

// ---- what the import rules cut or fill ----

TEST(PackReport, SaysWhatTheImportRulesCutOrFilledAndStrictRefusesIt) {
    struct Case {
        int Width, Height;
        std::string Said;  // after "SHEET: "; "" for a sheet that fits
    };
    // A sheet is 320 pixels wide and a multiple of 32 high. 640 x 64 holds 20 x 2 = 40 tiles, and
    // the 10 x 2 on the right go. In 330 x 100 the 10 extra columns and 100 - 96 = 4 extra rows
    // are less than a tile, so no tile is counted as lost. A single column or row is given by its
    // number, not as a range.
    const Case cases[] = {
        {640, 64, "640 x 64: columns 320\u2013639 dropped, 20 of 40 tiles lost"},
        {330, 100, "330 x 100: 10 columns and 4 rows dropped"},
        {200, 64, "200 x 64: columns 200\u2013319 filled with white"},
        {320, 70, "320 x 70: rows 64\u201369 dropped"},
        {200, 33, "200 x 33: columns 200\u2013319 filled with white, row 32 dropped"},
        {321, 96, "321 x 96: column 320 dropped"},
        {320, 64, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Said);
        TempDir dir;
        const std::string sheet = dir.Path("s.bmp"), archive = dir.Path("a.tia");
        WriteBmp(sheet, c.Width, c.Height, 24);
        TRun run = Tia({"pack", "--kind", "items", sheet, "-o", archive});
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, c.Said.empty() ? "" : sheet + ": " + c.Said + "\n");
        // Removed so that the existence test after the strict run speaks of that run only.
        std::filesystem::remove(archive);

        run = Tia({"pack", "--kind", "items", sheet, "-o", archive, "--strict"});
        EXPECT_EQ(run.Status, c.Said.empty() ? 0 : 1);
        EXPECT_EQ(std::filesystem::exists(archive), c.Said.empty());
    }
}

TEST(PackReport, CountsThePixelsWhoseAlphaWasDropped) {
    TempDir dir;
    // Colour type 6 has four samples per pixel: s 0 to 2 are the colours and s 3 is the alpha.
    // Alpha is 128 where x < 10 and y < 3, which makes 10 x 3 = 30 pixels, and 255 elsewhere.
    const TPngFields png = PngOf(320, 32, 6, 8, [](std::uint32_t x, std::uint32_t y, int s) {
        return s < 3 ? x ^ y : x < 10 && y < 3 ? 128u : 255u;
    });
    WriteFileBytes(dir.Path("s.png"), BuildPng(png));
    TRun run = Tia({"pack", "--kind", "terrain", dir.Path("s.png"), "-o", dir.Path("a.tia")});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, dir.Path("s.png") + ": 30 pixels not opaque: their alpha dropped, colours kept\n");
    run = Tia({"pack", "--kind", "terrain", dir.Path("s.png"), "-o", dir.Path("b.tia"), "--strict"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("b.tia")));
}

// ---- files of other formats ----

TEST(OtherFormats, AreNamedForWhatTheyAre) {
    const Bytes archive = Archive("TItemTiles", 20, Sheet2Rows);
    TPngFields png;
    png.Sample = [](std::uint32_t, std::uint32_t, int) { return 9u; };
    struct Case {
        const char* Name;
        Bytes File;
        bool AsSheet;
        std::string Said;  // after "FILE: "
    };
    // The s suffix keeps the full length of literals that hold zero bytes; as plain C strings they
    // would end at the first one. The JPEG entries differ in their fourth byte, so recognition
    // cannot hang on it, and TIFF comes in both byte orders.
    const Case cases[] = {
        {"JPEG",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'},
         true,
         "is a JPEG image; tia reads BMP and PNG sheets."},
        {"GIF", Text("GIF89a\x01\x00\x01\x00"s), true, "is a GIF image; tia reads BMP and PNG sheets."},
        {"WebP", Text("RIFF\x24\x00\x00\x00WEBPVP8 "s), true, "is a WebP image; tia reads BMP and PNG sheets."},
        {"TIFF", {'I', 'I', '*', 0, 8, 0, 0, 0}, true, "is a TIFF image; tia reads BMP and PNG sheets."},
        {"big-endian TIFF", {'M', 'M', 0, '*', 0, 0, 0, 8}, true, "is a TIFF image; tia reads BMP and PNG sheets."},
        {"QOI", Text("qoif\x00\x00\x01\x40"s), true, "is a QOI image; tia reads BMP and PNG sheets."},
        {"an archive as the sheet", archive, true, "is a tile archive; tia reads BMP and PNG sheets."},
        {"a BMP as the archive", Sheet2Rows, false, "is a BMP image, not a tile archive."},
        {"a PNG as the archive", BuildPng(png), false, "is a PNG image, not a tile archive."},
        {"a JPEG as the archive", {0xFF, 0xD8, 0xFF, 0xDB}, false, "is a JPEG image, not a tile archive."},
        // Unknown bytes keep the reader's own message.
        {"text as the sheet", Text("hello, world, and more text"), true, "Bitmap image is not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string file = dir.Path("file");
        WriteFileBytes(file, c.File);
        // The message depends on what was expected in that place: a sheet for pack, an archive for
        // check.
        const TRun run =
            c.AsSheet ? Tia({"pack", "--kind", "items", file, "-o", dir.Path("a.tia")}) : Tia({"check", file});
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, file + ": " + c.Said + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.Path("a.tia")));
    }
}

// ---- flag names ----

TEST(FlagNames, AnyCaseAndAllForEveryTile) {
    TempDir dir;
    const std::string path = dir.Path("a.tia");
    // Each flag byte starts as 0x80, a bit that neither pass nor target uses. Setting pass (0x01)
    // gives 0x81 and clearing target (0x02), which was not set, changes nothing, so the result
    // also shows that the unnamed bit survives.
    WriteFileBytes(path, ArchiveBytes("TTerrTiles", 12, Bytes(12, 0x80), BmpBytes(320, 64, 8)));
    TRun run = Tia({"flags", path, "--set", "ALL:Pass", "--clear", "3,All:TARGET"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(AttrsOf(*OpenTiles(path)), Bytes(12, 0x81));
    // box is a flag of items, not of terrain, so the command line is at fault and the status is 2.
    run = Tia({"flags", path, "--set", "all:box"});
    EXPECT_EQ(run.Status, 2);
    // The kind too.
    WriteBmp(dir.Path("s.bmp"), 320, 32, 8);
    run = Tia({"pack", "--kind", "Items", dir.Path("s.bmp"), "-o", dir.Path("b.tia")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(OpenTiles(dir.Path("b.tia"))->ClassName(), "TItemTiles");
}

// ---- PNG sheets in and out ----

TEST(PngSheets, PackTakesAPngAsTheEditorsImportDoes) {
    TempDir dir;
    TPngFields png = PngOf(320, 64, 3, 4, [](std::uint32_t x, std::uint32_t y, int) { return (x / 7 + y) & 15; });
    for (int i = 0; i < 16; ++i) png.Plte.insert(png.Plte.end(), {std::uint8_t(i * 16), 40, std::uint8_t(200 - i)});
    WriteFileBytes(dir.Path("s.png"), BuildPng(png));
    const TRun run = Tia({"pack", "--kind", "terrain", dir.Path("s.png"), "-o", dir.Path("a.tia")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The editor's own class imports the same PNG, and the two archives must match byte for byte,
    // palette included.
    TTerrTiles editor;
    editor.ImportBitmap(dir.Path("s.png"));
    editor.SaveToFile(dir.Path("editor.tia"));
    EXPECT_EQ(ReadFileBytes(dir.Path("a.tia")), ReadFileBytes(dir.Path("editor.tia")));
    EXPECT_EQ(OpenTiles(dir.Path("a.tia"))->Bitmap().BitCount(), 4);
}

// A PNG closes with an IEND chunk of 12 bytes. Taking 30 off the end removes it and 18 bytes
// before it, while the signature and header at the start stay intact.
TEST(PngSheets, ADamagedPngSaysWhatIsWrong) {
    TempDir dir;
    const TPngFields png = PngOf(320, 32, 2, 8, [](std::uint32_t x, std::uint32_t, int) { return x; });
    const Bytes file = BuildPng(png);
    WriteFileBytes(dir.Path("s.png"), Bytes(file.begin(), file.end() - 30));
    const TRun run = Tia({"pack", "--kind", "terrain", dir.Path("s.png"), "-o", dir.Path("a.tia")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, dir.Path("s.png") + ": Bitmap image is not valid (the PNG file ends before its image does).\n");
}

// Extract to PNG and pack that PNG again: the same pixels; for palette and 24-bit sheets the same BMP bytes.
TEST(PngSheets, ExtractToPngAndPackAgainGivesTheSameSheet) {
    struct Case {
        int BitCount;
        // False for 16 and 32 bits, which come back as 24: their pixels can match but their bytes
        // cannot.
        bool SameBytes;
    };
    for (const Case c :
         {Case{1, true}, Case{4, true}, Case{8, true}, Case{24, true}, Case{16, false}, Case{32, false}}) {
        SCOPED_TRACE(c.BitCount);
        TempDir dir;
        auto sheet = PatternBitmap(320, 64, c.BitCount);
        if (c.BitCount == 8) sheet->MutableImage().Colors = OwnColorTable();
        sheet->MutableImage().XPelsPerMeter = 3780;
        sheet->MutableImage().YPelsPerMeter = 3780;
        const Bytes original = Archive("TItemTiles", 20, BmpBytes(*sheet));
        WriteFileBytes(dir.Path("a.tia"), original);
        // PNG is asked for in two ways: by the extension, in capitals, and by --format against a
        // .bmp name.
        for (const std::vector<std::string>& out :
             {std::vector<std::string>{"-o", dir.Path("s.PNG")},
              std::vector<std::string>{"-o", dir.Path("s.bmp"), "--format", "png"}}) {
            std::vector<std::string> args = {"extract", dir.Path("a.tia"), "--flags", dir.Path("f.csv")};
            args.insert(args.end(), out.begin(), out.end());
            TRun run = Tia(args);
            ASSERT_EQ(run.Status, 0) << run.Err;
            const Bytes png = ReadFileBytes(out[1]);
            ASSERT_GE(png.size(), 8u);
            // Byte 1 is P in the PNG signature but M in a BMP, so this tells what was written
            // whatever the file is called.
            EXPECT_EQ(png[1], 'P');
            // The second round packs a PNG named s.bmp, which works only if the content and not
            // the extension decides. The flags travel separately in f.csv, and b.tia is by then
            // already there from the first round.
            run = Tia(
                {"pack", "--kind", "items", out[1], "-o", dir.Path("b.tia"), "--flags", dir.Path("f.csv"), "--force"});
            ASSERT_EQ(run.Status, 0) << run.Err;
            const auto a = OpenTiles(dir.Path("a.tia")), b = OpenTiles(dir.Path("b.tia"));
            EXPECT_EQ(AttrsOf(*a), AttrsOf(*b));
            EXPECT_EQ(b->Bitmap().Image().XPelsPerMeter, 3780);
            if (c.SameBytes) {
                EXPECT_EQ(ReadFileBytes(dir.Path("b.tia")), original);
                continue;
            }
            EXPECT_EQ(b->Bitmap().BitCount(), 24);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 320; ++x) ASSERT_EQ(b->Bitmap().Pixel(x, y), a->Bitmap().Pixel(x, y));
        }
    }
}

}  // namespace
