// pack's import of a BMP the archive stores as it is (ImportStoredBitmap, the pixels copied from the file at
// the save): whether a file is taken that way or not, the archive is the one ImportBitmap and SaveToFile
// make, byte for byte, and the import says the same about the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

// What one run of PackOf leaves to compare. Stored tells which import really took the file, so a
// test can check the choice apart from the archive, which must be the same either way.
struct TSaved {
    Bytes Archive;
    TReadFacts Facts;
    std::int32_t Count = 0;
    bool Stored = false;
};

// The sheet imported into a terrain set (stored: through ImportStoredBitmap first), flags set, saved.
TSaved PackOf(const std::string& sheet, const std::string& archive, bool stored) {
    TSaved saved;
    TTerrTiles tiles;
    // With stored false the && keeps ImportStoredBitmap from being called at all. When it refuses
    // the file, ImportBitmap takes it and fills the same Facts, so a refused case still ends in a
    // full archive.
    saved.Stored = stored && tiles.ImportStoredBitmap(sheet, &saved.Facts);
    if (!saved.Stored) tiles.ImportBitmap(sheet, &saved.Facts);
    saved.Count = tiles.Count();
    // Every third tile gets its own number as flags, so 20 tiles have 0, 3, 6 up to 18 set; the
    // remainder keeps the value within a byte.
    for (std::int32_t tile = 0; tile < tiles.Count(); tile += 3) tiles.SetAttr(tile, std::uint8_t(tile % 251));
    // The sheet file must still be there and unchanged here, as a stored import copies its pixels
    // only now.
    tiles.SaveToFile(archive);
    saved.Archive = ReadFileBytes(archive);
    return saved;
}

// A sheet of full width in the form the writer gives it. Cases() then patches single header fields
// to leave that form.
Bytes SheetBytes(int height, int bitCount, bool core = false, bool bitFields = false) {
    auto bitmap = PatternBitmap(SheetWidth, height, bitCount);
    TBitmapImage& image = bitmap->MutableImage();
    image.CoreHeader = core;
    if (bitFields) {
        image.BitFields = true;
        // Five bits of red, six of green and five of blue, which together cover the 16-bit pixel
        // without overlap.
        image.Masks[0] = 0xF800, image.Masks[1] = 0x07E0, image.Masks[2] = 0x001F;
    }
    image.XPelsPerMeter = 2835;
    return BmpBytes(*bitmap);
}

struct TCase {
    std::string Name;
    Bytes File;
    bool Stored;  // taken as it is
};

std::vector<TCase> Cases() {
    std::vector<TCase> cases;
    for (const int bits : {1, 4, 8, 16, 24, 32})
        cases.push_back({std::to_string(bits) + "-bit sheet", SheetBytes(64, bits), true});
    cases.push_back({"core header, 8-bit", SheetBytes(32, 8, true), true});
    cases.push_back({"core header, 24-bit", SheetBytes(32, 24, true), true});
    cases.push_back({"16-bit bit fields", SheetBytes(32, 16, false, true), true});
    // Bytes after the pixels are not part of the sheet either way.
    cases.push_back({"trailing bytes", Cat({SheetBytes(32, 8), Bytes(100, 0xAB)}), true});
    // What the import changes, or the writer writes otherwise.
    cases.push_back({"rows cut", SheetBytes(40, 24), false});
    // Against a sheet width of 320, a bitmap of 300 lacks 20 columns and one of 330 has 10 too
    // many; neither can be copied as it stands.
    cases.push_back({"columns filled", BmpBytes(300, 32, 24), false});
    cases.push_back({"columns cut", BmpBytes(330, 32, 8), false});
    Bytes topDown = SheetBytes(32, 24);
    // The height lies at 22: 14 bytes of file header, then 8 into the info header. A negative
    // height means the top row comes first.
    PutLe32(topDown, 22, std::uint32_t(-32));
    cases.push_back({"top-down", topDown, false});
    Bytes implied = SheetBytes(32, 8);
    PutLe32(implied, 46, 0);  // colours used 0: 256 implied, the writer names them
    cases.push_back({"colour count implied", implied, false});
    Bytes noSize = SheetBytes(32, 24);
    // Uncompressed BMPs may leave the image size at 0, so the file is valid, but its bytes are not
    // those the writer makes.
    PutLe32(noSize, 34, 0);
    cases.push_back({"image size 0", noSize, false});
    Bytes fileSize = SheetBytes(32, 24);
    PutLe32(fileSize, 2, GetLe32(fileSize, 2) + 1);
    cases.push_back({"file size field off by one", fileSize, false});
    Bytes reserved = SheetBytes(32, 24);
    reserved[6] = 1;
    cases.push_back({"reserved word set", reserved, false});
    Bytes gap = SheetBytes(32, 24);
    PutLe32(gap, 10, GetLe32(gap, 10) + 4);  // the pixels said to start later than the reader takes them
    cases.push_back({"pixel offset past the headers", gap, false});
    Bytes shortFile = SheetBytes(64, 8);
    shortFile.resize(shortFile.size() - 1);
    cases.push_back({"one byte short", shortFile, false});
    // Each .bmp in this folder is expected to be refused by the stored import yet accepted by
    // ImportBitmap. A fixture added there that breaks either expectation fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(RASTER_FIXTURES))
        if (entry.path().extension() == ".bmp")
            cases.push_back({entry.path().filename().string(), ReadFileBytes(entry.path().string()), false});
    return cases;
}

TEST(StoredSheet, PacksTheSameArchiveByteForByte) {
    TempDir dir;
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const std::string sheet = dir.Path("sheet.bmp");
        WriteFileBytes(sheet, c.File);
        const TSaved before = PackOf(sheet, dir.Path("old.tia"), false);
        const TSaved now = PackOf(sheet, dir.Path("new.tia"), true);
        EXPECT_EQ(now.Stored, c.Stored);
        EXPECT_EQ(now.Archive, before.Archive);
        EXPECT_EQ(now.Count, before.Count);
        EXPECT_EQ(now.Facts.Width, before.Facts.Width);
        EXPECT_EQ(now.Facts.Height, before.Facts.Height);
        EXPECT_EQ(now.Facts.Png, before.Facts.Png);
        EXPECT_EQ(now.Facts.NonOpaque, before.Facts.NonOpaque);
    }
}

TEST(StoredSheet, ARefusedFileChangesNothing) {
    TempDir dir;
    const std::string sheet = dir.Path("sheet.bmp");
    WriteFileBytes(sheet, SheetBytes(40, 8));
    TTerrTiles tiles;
    tiles.ImportBitmap(sheet);
    const std::int32_t count = tiles.Count();
    // A copy of the pixels, to hold against the set after the refusals. The 64 rows of the next
    // file would also give another tile count than the 40 here.
    const Bytes pixels(tiles.Bitmap().Image().Bits.begin(), tiles.Bitmap().Image().Bits.end());
    WriteFileBytes(sheet, BmpBytes(300, 64, 8));
    EXPECT_FALSE(tiles.ImportStoredBitmap(sheet));
    EXPECT_FALSE(tiles.ImportStoredBitmap(dir.Path("missing.bmp")));
    EXPECT_EQ(tiles.Count(), count);
    EXPECT_EQ(Bytes(tiles.Bitmap().Image().Bits.begin(), tiles.Bitmap().Image().Bits.end()), pixels);
}

TEST(StoredSheet, ALaterImportOrLoadReplacesTheStoredFile) {
    TempDir dir;
    const std::string stored = dir.Path("stored.bmp"), other = dir.Path("other.bmp");
    WriteFileBytes(stored, SheetBytes(64, 24));
    WriteFileBytes(other, SheetBytes(32, 8));
    TTerrTiles tiles;
    ASSERT_TRUE(tiles.ImportStoredBitmap(stored));
    tiles.ImportBitmap(other);
    tiles.SaveToFile(dir.Path("a.tia"));
    TTerrTiles expected;
    expected.ImportBitmap(other);
    expected.SaveToFile(dir.Path("b.tia"));
    EXPECT_EQ(ReadFileBytes(dir.Path("a.tia")), ReadFileBytes(dir.Path("b.tia")));

    // The set waits on the stored file again, this time to check that a load drops it too.
    ASSERT_TRUE(tiles.ImportStoredBitmap(stored));
    tiles.LoadFromFile(dir.Path("b.tia"));
    tiles.SaveToFile(dir.Path("c.tia"));
    EXPECT_EQ(ReadFileBytes(dir.Path("c.tia")), ReadFileBytes(dir.Path("b.tia")));
}

TEST(StoredSheet, ASheetCutShortBeforeTheSaveFailsIt) {
    TempDir dir;
    const std::string sheet = dir.Path("sheet.bmp"), archive = dir.Path("a.tia");
    const Bytes file = SheetBytes(64, 24);
    WriteFileBytes(sheet, file);
    TTerrTiles tiles;
    ASSERT_TRUE(tiles.ImportStoredBitmap(sheet));
    // The import has already succeeded on the whole file. Of 54 header bytes and 64 rows of 960,
    // 61494 in all, 30747 remain, so the headers survive and the pixels run out during the save.
    std::filesystem::resize_file(sheet, file.size() / 2);
    EXPECT_THROW(tiles.SaveToFile(archive), Exception);
    EXPECT_FALSE(std::filesystem::exists(archive));
    // The listing also shows a temporary file left behind under another name.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sheet.bmp"});
}

}  // namespace
