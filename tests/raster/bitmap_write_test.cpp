// Writing BMP files: the layout the writer produces, and reading back what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "bitmap.h"
#include "bmp_bytes.h"
#include "errors.h"
#include "fixture_table.h"
#include "streams.h"

namespace {

// The checks are non-fatal, so one run reports each field that differs. Masks are compared only
// when the first image uses bit fields; a mismatch in that flag is already reported by the check
// above them.
void ExpectSameImage(const TBitmapImage& a, const TBitmapImage& b) {
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.BitCount, b.BitCount);
    EXPECT_EQ(a.BitFields, b.BitFields);
    EXPECT_EQ(a.CoreHeader, b.CoreHeader);
    if (a.BitFields) {
        EXPECT_EQ(a.Masks[0], b.Masks[0]);
        EXPECT_EQ(a.Masks[1], b.Masks[1]);
        EXPECT_EQ(a.Masks[2], b.Masks[2]);
    }
    EXPECT_EQ(a.Colors, b.Colors);
    EXPECT_TRUE(a.SameRows(b));
}

// Holds no state of its own; the TFixture parameter supplies both the file to load and the layout
// facts expected of it.
class FixtureRoundTrip : public testing::TestWithParam<TFixture> {};

TEST_P(FixtureRoundTrip, ReadsBackWhatItWrote) {
    const TFixture& f = GetParam();
    TBitmap original;
    original.LoadFromFile(FixturePath(f.Name));
    const TBytes written = SaveBytes(original);
    TBitmap again;
    LoadBytes(again, written);
    ExpectSameImage(again.Image(), original.Image());
    // Compares colours as well as stored data. ASSERT stops at the first wrong pixel instead of
    // reporting the whole picture.
    for (int y = 0; y < picture::Height; ++y)
        for (int x = 0; x < picture::Width; ++x) ASSERT_EQ(again.Pixel(x, y), original.Pixel(x, y));
    // A second save must give the same bytes, so writing is stable even for a fixture whose own
    // file is laid out differently.
    EXPECT_EQ(SaveBytes(again), written);
}

// The layout of every file the writer makes: file header, 40-byte or core header, masks, table, rows bottom-up.
TEST_P(FixtureRoundTrip, WritesAPlainUncompressedLayout) {
    const TFixture& f = GetParam();
    TBitmap bitmap;
    bitmap.LoadFromFile(FixturePath(f.Name));
    const TBitmapImage& image = bitmap.Image();
    const TBytes out = SaveBytes(bitmap);

    const std::size_t headerSize = f.Core ? 12 : 40;
    const std::size_t masks = f.BitFields ? 12 : 0;
    // Core tables use three bytes per entry, the others four. With 16 entries a core file's pixels
    // start at 14 + 12 + 48 = 74; a 40-byte header without masks gives 14 + 40 + 64 = 118.
    const std::size_t table = f.TableSize * (f.Core ? 3 : 4);
    const std::size_t offset = 14 + headerSize + masks + table;
    const std::size_t pixelBytes = image.Stride() * std::size_t(image.Height);
    // Fatal, because the reads below index into the buffer at computed positions.
    ASSERT_EQ(out.size(), offset + pixelBytes);
    EXPECT_EQ(out[0], 'B');
    EXPECT_EQ(out[1], 'M');
    EXPECT_EQ(GetLe32(out, 2), out.size());
    EXPECT_EQ(GetLe32(out, 6), 0u);
    EXPECT_EQ(GetLe32(out, 10), offset);
    EXPECT_EQ(GetLe32(out, 14), headerSize);
    // Core headers store width and height in 16 bits rather than 32, so the plane count and depth
    // sit four bytes earlier than in the other branch.
    if (f.Core) {
        EXPECT_EQ(GetLe16(out, 18), picture::Width);
        EXPECT_EQ(GetLe16(out, 20), picture::Height);
        EXPECT_EQ(GetLe16(out, 22), 1);
        EXPECT_EQ(GetLe16(out, 24), f.BitCount);
    } else {
        EXPECT_EQ(std::int32_t(GetLe32(out, 18)), picture::Width);
        EXPECT_EQ(std::int32_t(GetLe32(out, 22)), picture::Height);  // positive: bottom-up
        EXPECT_EQ(GetLe16(out, 26), 1);
        EXPECT_EQ(GetLe16(out, 28), f.BitCount);
        EXPECT_EQ(GetLe32(out, 30), f.BitFields ? BiBitFields : BiRgb);
        EXPECT_EQ(GetLe32(out, 34), pixelBytes);
        EXPECT_EQ(GetLe32(out, 46), f.TableSize);
        // The masks directly follow the 40-byte header, at 54, 58 and 62.
        for (int i = 0; i < (f.BitFields ? 3 : 0); ++i) EXPECT_EQ(GetLe32(out, 54 + 4 * i), image.Masks[i]);
    }
    for (std::size_t i = 0; i < f.TableSize; ++i) {
        const std::size_t at = 14 + headerSize + masks + i * (f.Core ? 3 : 4);
        EXPECT_EQ(out[at], image.Colors[i].Blue);
        EXPECT_EQ(out[at + 1], image.Colors[i].Green);
        EXPECT_EQ(out[at + 2], image.Colors[i].Red);
    }
    for (int row = 0; row < image.Height; ++row) {
        // File row 0 is the bottom of the picture: with height 3 it is compared with ScanLine(2).
        // The whole stride is compared, row padding included.
        const std::uint8_t* expected = image.ScanLine(image.Height - 1 - row);
        ASSERT_TRUE(std::equal(expected, expected + image.Stride(), out.begin() + long(offset + row * image.Stride())))
            << "file row " << row;
    }
}

// gtest accepts only letters, digits and underscores in test names, so the fixture name is passed
// through FixtureTestName.
INSTANTIATE_TEST_SUITE_P(AllForms, FixtureRoundTrip, testing::ValuesIn(Fixtures),
                         [](const auto& info) { return FixtureTestName(info.param.Name); });

// Files already in the writer's own layout come back byte for byte.
TEST(BmpWrite, ReproducesFilesAlreadyInItsLayout) {
    for (const char* name : {"pal1.bmp", "pal4.bmp", "core4.bmp", "core24.bmp", "rgb555.bmp", "bf565.bmp"}) {
        TBitmap bitmap;
        bitmap.LoadFromFile(FixturePath(name));
        EXPECT_EQ(SaveBytes(bitmap), ReadFixture(name)) << name;
    }
}

TEST(BmpWrite, DecodedRunLengthSheetIsWrittenUncompressedInItsDepth) {
    TBitmap rle, plain;
    rle.LoadFromFile(FixturePath("rle4.bmp"));
    plain.LoadFromFile(FixturePath("pal4.bmp"));
    const TBytes out = SaveBytes(rle);
    EXPECT_EQ(GetLe16(out, 28), 4);
    EXPECT_EQ(GetLe32(out, 30), BiRgb);
    // The run-length file was made from the same indices and table as the plain one.
    const TBytes plainOut = SaveBytes(plain);
    ASSERT_EQ(out.size(), plainOut.size());
    // Skips the 54 header bytes and compares table and rows. The size check must come first, since
    // this form of std::equal reads as many bytes from the second buffer as from the first.
    EXPECT_TRUE(std::equal(out.begin() + 54, out.end(), plainOut.begin() + 54));
}

TEST(BmpWrite, NewBitmapsOfEveryDepthReadBack) {
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        // A width of 21 leaves rows that need padding in every depth but 32: at 4 bits they take
        // 11 bytes padded to 12, at 24 bits 63 padded to 64.
        TBitmap bitmap(21, 3, bits);
        TBitmapImage& image = bitmap.MutableImage();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 21; ++x) image.SetPixel(x, y, (x + y) % 2 ? clWhite : clBlack);
        TBitmap again;
        LoadBytes(again, SaveBytes(bitmap));
        ExpectSameImage(again.Image(), bitmap.Image());
        // Fixed colours are checked too, since comparing the two images alone would pass if both
        // held the same wrong pixels.
        EXPECT_EQ(again.Pixel(1, 0), clWhite) << bits;
        EXPECT_EQ(again.Pixel(2, 0), clBlack) << bits;
    }
}

// The resolution fields and the count of important colours go through a round trip field for field;
// X and Y differ so that a swap shows.
TEST(BmpWrite, KeepsResolutionAndImportantColours) {
    TBytes file = ReadFixture("pal8.bmp");
    PutLe32(file, 14 + 24, 3780);  // X pixels per metre
    PutLe32(file, 14 + 28, 1181);  // Y pixels per metre
    PutLe32(file, 14 + 36, 7);     // important colours
    TBitmap bitmap;
    LoadBytes(bitmap, file);
    // Checked before saving, because a loader and a writer that both swapped X and Y would still
    // produce matching bytes.
    EXPECT_EQ(bitmap.Image().XPelsPerMeter, 3780);
    EXPECT_EQ(bitmap.Image().YPelsPerMeter, 1181);
    EXPECT_EQ(bitmap.Image().ClrImportant, 7u);
    const TBytes written = SaveBytes(bitmap);
    EXPECT_EQ(GetLe32(written, 14 + 24), 3780u);
    EXPECT_EQ(GetLe32(written, 14 + 28), 1181u);
    EXPECT_EQ(GetLe32(written, 14 + 36), 7u);
}

TEST(BmpWrite, EmptyBitmapWritesNothing) {
    TBitmap bitmap;
    EXPECT_TRUE(SaveBytes(bitmap).empty());
    bitmap.LoadFromFile(FixturePath("pal8.bmp"));
    // A zero width alone makes the bitmap empty, even with a height of 5 and a picture loaded
    // before.
    bitmap.SetSize(0, 5);
    EXPECT_TRUE(SaveBytes(bitmap).empty());
}

TEST(BmpWrite, SavedFileLoadsBack) {
    // The process id keeps test processes running at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("bmp_write_" + std::to_string(::getpid()) + ".bmp");
    TBitmap bitmap, again;
    bitmap.LoadFromFile(FixturePath("core4.bmp"));
    bitmap.SaveToFile(path.string());
    again.LoadFromFile(path.string());
    // Removed before the comparison, so a failed check leaves no file behind.
    std::filesystem::remove(path);
    ExpectSameImage(again.Image(), bitmap.Image());
}

}  // namespace
