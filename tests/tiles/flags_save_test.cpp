// Reading an archive's headers without its pixels gives what a whole read gives; a save of changed flags
// copies the sheet's bytes from the file it was read from while that file is unchanged, and otherwise
// writes the sheet it holds.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bmp_bytes.h"
#include "fixtures.h"
#include "kinds.h"
#include "streams.h"

namespace {

// A sheet the writer would not write so: a 124-byte header, so a copied sheet shows against a rewritten one.
Bytes V5Sheet(int rows) {
    TBmpFields f;
    f.HeaderSize = 124;
    f.Width = 320;
    f.Height = 32 * rows;
    f.BitCount = 24;
    f.Pixels = Bytes(std::size_t(320 * 3 * 32 * rows), 0x5A);
    return BuildBmp(f);
}

TEST(HeadOnly, GivesWhatAWholeReadGivesWithoutThePixels) {
    const Bytes sheet8 = BmpBytes(320, 64, 8);
    TBmpFields topDown;
    topDown.Width = 320;
    topDown.Height = -64;
    topDown.BitCount = 24;
    topDown.Pixels = Bytes(320 * 3 * 64, 7);
    const Bytes topDownSheet = BuildBmp(topDown);
    TBmpFields rle;
    rle.Width = 320;
    rle.Height = 32;
    rle.BitCount = 8;
    rle.Compression = 1;
    rle.ClrUsed = 256;
    rle.Table = Bytes(1024, 0);
    rle.Pixels = Bytes{0, 1};
    const Bytes rleSheet = BuildBmp(rle);
    struct Case {
        const char* Name;
        Bytes File;
    };
    const Case cases[] = {
        {"8 bits", ArchiveBytes("TTerrTiles", 20, AttrPattern(20), sheet8)},
        {"24 bits, V5 header", ArchiveBytes("TItemTiles", 10, AttrPattern(10, 3), V5Sheet(1))},
        {"top-down", ArchiveBytes("TTerrTiles", 20, AttrPattern(20), topDownSheet)},
        {"1 bit", ArchiveBytes("TTerrTiles", 10, AttrPattern(10), BmpBytes(320, 32, 1))},
        {"RLE8, read whole", ArchiveBytes("TTerrTiles", 10, AttrPattern(10), rleSheet)},
        {"short sheet",
         [&] {
             const Bytes whole = ArchiveBytes("TTerrTiles", 20, AttrPattern(20), sheet8);
             return Bytes(whole.begin(), whole.end() - 5000);
         }()},
        {"trailing bytes", Cat({ArchiveBytes("TTerrTiles", 20, AttrPattern(20), sheet8), Text("junk")})},
        // The failures a whole read gives, in the same words.
        {"no tiles", ArchiveBytes("TTerrTiles", 0, {}, sheet8)},
        {"too narrow", ArchiveBytes("TTerrTiles", 10, AttrPattern(10), BmpBytes(300, 32, 8))},
        {"too few rows", ArchiveBytes("TTerrTiles", 30, AttrPattern(30), sheet8)},
        {"no sheet", ArchiveBytes("TTerrTiles", 10, AttrPattern(10), {})},
        {"broken header", ArchiveBytes("TTerrTiles", 20, AttrPattern(20), Bytes(sheet8.begin(), sheet8.begin() + 30))},
        {"too tall", ArchiveBytes("TTerrTiles", 20, AttrPattern(20), ZeroWidthBmp(0x7FFFFFFF))},
        {"not an archive", sheet8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string path = dir.Path("a.tia");
        WriteFileBytes(path, c.File);
        std::unique_ptr<TAttrTiles> whole, head;
        const std::string wholeError = ErrorOf([&] { whole = OpenTiles(path); });
        TSheetHead sheet;
        const std::string headError = ErrorOf([&] { head = OpenTiles(path, &sheet); });
        EXPECT_EQ(headError, wholeError);
        if (!whole || !head) {
            EXPECT_EQ(!whole, !head);
            continue;
        }
        const TBitmapImage& image = whole->Bitmap().Image();
        // Only a compressed sheet, whose pixels can be wrong, is read whole.
        EXPECT_EQ(head->Bitmap().Empty(), image.FileCompression != BiRle8);
        EXPECT_EQ(head->ClassName(), whole->ClassName());
        EXPECT_EQ(AttrsOf(*head), AttrsOf(*whole));
        EXPECT_EQ(sheet.Width, image.Width);
        EXPECT_EQ(sheet.Height, image.Height);
        EXPECT_EQ(sheet.BitCount, image.BitCount);
        EXPECT_EQ(sheet.FileHeaderSize, image.FileHeaderSize);
        EXPECT_EQ(sheet.FileCompression, image.FileCompression);
        EXPECT_EQ(sheet.MissingBytes, image.MissingBytes);
        EXPECT_EQ(head->LoadedFrom().SheetOffset, whole->LoadedFrom().SheetOffset);
        EXPECT_EQ(head->LoadedFrom().SheetBytes, whole->LoadedFrom().SheetBytes);
    }
}

class FlagsSave : public ::testing::Test {
protected:
    void SetUp() override { WriteFileBytes(Path, Original); }
    Bytes Changed(std::uint8_t tile0) const {
        Bytes attrs = AttrPattern(10, 1);
        attrs[0] = tile0;
        return ArchiveBytes("TItemTiles", 10, attrs, V5Sheet(1));
    }
    TempDir Dir;
    const std::string Path = Dir.Path("a.tia");
    const Bytes Original = ArchiveBytes("TItemTiles", 10, AttrPattern(10, 1), V5Sheet(1));
};

TEST_F(FlagsSave, CopiesTheStoredSheetFromTheUnchangedFile) {
    for (const bool headOnly : {false, true}) {
        SCOPED_TRACE(headOnly ? "headers only" : "whole");
        WriteFileBytes(Path, Original);
        TItemTiles tiles;
        TSheetHead sheet;
        tiles.LoadFromFile(Path, headOnly ? &sheet : nullptr);
        tiles.SetAttr(0, 0x83);
        tiles.SaveFlagsToFile(Path);
        // The 124-byte header is the stored one: a full save would have written a 40-byte one.
        EXPECT_EQ(ReadFileBytes(Path), Changed(0x83));
        EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"a.tia"});
    }
}

TEST_F(FlagsSave, WritesTheSheetItHoldsWhenTheFileChangedOrTheCountDid) {
    TItemTiles tiles;
    tiles.LoadFromFile(Path);
    TItemTiles expected;
    expected.LoadFromFile(Path);
    expected.SetAttr(0, 0x81);
    expected.SaveToFile(Dir.Path("expected.tia"));

    // Another program replaced the archive: its sheet is not the one this set holds.
    WriteFileBytes(Path, ArchiveBytes("TItemTiles", 10, AttrPattern(10), BmpBytes(320, 32, 8)));
    tiles.SetAttr(0, 0x81);
    tiles.SaveFlagsToFile(Path);
    EXPECT_EQ(ReadFileBytes(Path), ReadFileBytes(Dir.Path("expected.tia")));

    // A count changed moves the sheet: the set's own sheet is written.
    TItemTiles fewer;
    fewer.LoadFromFile(Path);
    fewer.SetCount(5);
    fewer.SaveFlagsToFile(Path);
    TItemTiles back;
    back.LoadFromFile(Path);
    EXPECT_EQ(back.Count(), 5);
    EXPECT_EQ(back.Bitmap().Image().FileHeaderSize, 40u);
}

TEST_F(FlagsSave, AHeadOnlySetOverAChangedFileFailsAndWritesNothing) {
    TItemTiles tiles;
    TSheetHead sheet;
    tiles.LoadFromFile(Path, &sheet);
    const Bytes other = ArchiveBytes("TItemTiles", 10, AttrPattern(10), BmpBytes(320, 32, 8));
    WriteFileBytes(Dir.Path("other"), other);
    ASSERT_EQ(rename(Dir.Path("other").c_str(), Path.c_str()), 0);
    tiles.SetAttr(0, 1);
    EXPECT_EQ(ErrorOf([&] { tiles.SaveFlagsToFile(Path); }), SArchiveChanged);
    EXPECT_EQ(ReadFileBytes(Path), other);
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"a.tia"});
}

// A save that fails part way, as a full disk would, through the copy: the old archive stays whole.
TEST_F(FlagsSave, AFailedCopyLeavesTheOldArchive) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        TItemTiles tiles;
        tiles.LoadFromFile(Path);
        tiles.SetAttr(0, 1);
        const std::string message = ErrorOf([&] { tiles.SaveFlagsToFile(Path); });
        _exit(message == SStreamWrite ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFileBytes(Path), Original);
    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"a.tia"});
}

}  // namespace
