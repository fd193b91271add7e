// Reading BMP files: every form a tool writes, run-length data, and every way a file can be wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "bitmap.h"
#include "bmp_bytes.h"
#include "counting.h"
#include "errors.h"
#include "fixture_table.h"
#include "streams.h"

namespace {

// Compares the whole bitmap with the picture as the fixture's channels can hold it:
// ThroughChannels takes the channel widths, because a 5-bit channel cannot return the exact 8-bit
// value. The size is asserted first so that the loops ask for no pixel outside the bitmap. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectPicture(const TBitmap& bitmap, const TFixture& f) {
    ASSERT_EQ(bitmap.Width(), picture::Width);
    ASSERT_EQ(bitmap.Height(), picture::Height);
    for (int y = 0; y < picture::Height; ++y)
        for (int x = 0; x < picture::Width; ++x)
            ASSERT_EQ(bitmap.Pixel(x, y), ThroughChannels(picture::At(f.Picture, x, y), f.ChannelBits))
                << "pixel " << x << ", " << y;
}

// Both tests below run once for each entry of Fixtures, so a form added to that table is covered
// without a change here.
class FixtureRead : public testing::TestWithParam<TFixture> {};

TEST_P(FixtureRead, HoldsThePictureInTheFilesOwnFormat) {
    const TFixture& f = GetParam();
    TBitmap bitmap;
    bitmap.LoadFromFile(FixturePath(f.Name));
    EXPECT_EQ(bitmap.BitCount(), f.BitCount);
    EXPECT_EQ(bitmap.Image().BitFields, f.BitFields);
    EXPECT_EQ(bitmap.Image().CoreHeader, f.Core);
    // A fixture without a colour table must give 0 entries here, so a reader that invents a
    // palette for direct colour fails.
    EXPECT_EQ(bitmap.Colors().size(), f.TableSize);
    ExpectPicture(bitmap, f);
}

// The size and offset fields are not used, and whatever follows the pixels is ignored.
TEST_P(FixtureRead, IgnoresFileSizeOffsetAndTrailingBytes) {
    const TFixture& f = GetParam();
    TBytes bytes = ReadFixture(f.Name);
    // Offset 2 holds the file size and offset 10 the pixel offset. Both get values that cannot be
    // right, so a reader that seeks by the offset or stops at the size loses the picture.
    PutLe32(bytes, 2, 7);
    PutLe32(bytes, 10, 0xFFFFFF00);
    // The tail starts like the file header of another BMP; a reader that carries on after the
    // pixels would take it for more input.
    bytes.insert(bytes.end(), {'B', 'M', 0xFF, 0x00, 0x13, 0x37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    TBitmap bitmap;
    LoadBytes(bitmap, bytes);
    ExpectPicture(bitmap, f);
}

INSTANTIATE_TEST_SUITE_P(AllForms, FixtureRead, testing::ValuesIn(Fixtures),
                         [](const auto& info) { return FixtureTestName(info.param.Name); });

TEST(BmpRead, TopDownFileGivesTheSameRowsAsBottomUp) {
    TBitmap bottomUp, topDown;
    bottomUp.LoadFromFile(FixturePath("rgb24.bmp"));
    topDown.LoadFromFile(FixturePath("topdown24.bmp"));
    // A top-down file stores its height as a negative number; the bitmap must report it as
    // positive.
    EXPECT_EQ(topDown.Height(), picture::Height);
    // SameRows compares by picture row, so the two images match although their Bits hold the rows
    // in opposite order.
    EXPECT_TRUE(topDown.Image().SameRows(bottomUp.Image()));
}

// Rows stay in the file's order, either way up, so that an uncompressed file is read in one pass: the
// pixel bytes are the file's from its pixel offset on.
TEST(BmpRead, PixelBytesAreTheFilesInItsRowOrder) {
    for (const char* name : {"rgb24.bmp", "topdown24.bmp", "pal4.bmp", "v5_bf32.bmp"}) {
        const TBytes file = ReadFixture(name);
        TBitmap bitmap;
        LoadBytes(bitmap, file);
        // The offset is little-endian. Each byte is widened to 32 bits unsigned before the shift,
        // because a byte of 0x80 or more shifted by 24 does not fit an int.
        const std::uint32_t offset = std::uint32_t(file[10]) | std::uint32_t(file[11]) << 8 |
                                     std::uint32_t(file[12]) << 16 | std::uint32_t(file[13]) << 24;
        const TPixelBuffer& bits = bitmap.Image().Bits;
        // Equal lengths come first: they show that the file's padding bytes are kept too, and they
        // keep std::equal inside the file's bytes.
        ASSERT_EQ(file.size() - offset, bits.size()) << name;
        EXPECT_TRUE(std::equal(bits.begin(), bits.end(), file.begin() + offset)) << name;
    }
}

TEST(BmpRead, NoBytesGiveAnEmptyBitmap) {
    TBitmap bitmap;
    // The bitmap starts with pixels, so the checks show that loading nothing clears the old
    // content rather than leaving it.
    bitmap.LoadFromFile(FixturePath("rgb24.bmp"));
    TMemoryStream none;
    bitmap.LoadFromStream(none);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);

    // A stream already at its end is the same as an empty one.
    bitmap.LoadFromFile(FixturePath("rgb24.bmp"));
    TMemoryStream consumed(ReadFixture("pal1.bmp"));
    consumed.SetPosition(consumed.Data().size());
    bitmap.LoadFromStream(consumed);
    EXPECT_TRUE(bitmap.Empty());
    // An empty bitmap also saves to no bytes, so empty input makes the round trip unchanged.
    EXPECT_TRUE(SaveBytes(bitmap).empty());
}

// A width of 0 leaves no pixels however many rows the header claims: nothing is read or allocated for them.
TEST(BmpRead, ZeroWidthFileIsEmptyAtOnce) {
    TBmpFields bmp;
    bmp.Width = 0;
    bmp.Height = INT32_MAX;
    const TBytes bytes = BuildBmp(bmp);
    TCountingStream stream(bytes);
    TBitmap bitmap;
    // Reset after the file bytes and the stream exist, so that only what LoadFromStream allocates
    // is measured.
    ResetLargestAllocation();
    bitmap.LoadFromStream(stream);
    EXPECT_LT(LargestAllocation(), 4096u);
    EXPECT_LE(stream.Asked, bytes.size());
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    // The claimed height survives even though there are no pixels, so Height() alone does not tell
    // whether a bitmap holds any; Empty() does.
    EXPECT_EQ(bitmap.Height(), INT32_MAX);
}

TEST(BmpRead, MissingFileNamesThePath) {
    TBitmap bitmap;
    try {
        bitmap.LoadFromFile("/nonexistent/sheet.bmp");
        // FAIL returns from the test instead of throwing, so the handler below cannot take it for
        // the expected exception.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot open file /nonexistent/sheet.bmp");
    }
}

// ---- Pixel data the file does not supply ----

struct TShortCase {
    // Also the suffix of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other cases of its suite.
    const char* Name;
    // A function rather than the bytes, so that the fixture is read when the test runs and not
    // while the cases are registered.
    std::function<TBytes()> Make;
    int FullRows;      // bottom rows that arrive whole
    int PartialBytes;  // bytes of the next row up
};

class ShortPixelData : public testing::TestWithParam<TShortCase> {};

// Walks the rows by their distance from the bottom, since these files store the bottom row first
// and data that ends early therefore leaves the top of the picture without bytes. With 7 rows,
// FullRows 2 and PartialBytes 20, rows 6 and 5 are whole, row 4 has its first 20 bytes, and rows 3
// to 0 must be 0.
TEST_P(ShortPixelData, MissingPixelsAreZero) {
    const TShortCase& c = GetParam();
    TBitmap bitmap;
    LoadBytes(bitmap, c.Make());
    ASSERT_EQ(bitmap.Width(), picture::Width);
    ASSERT_EQ(bitmap.Height(), picture::Height);
    const TBitmapImage& image = bitmap.Image();
    const std::size_t stride = image.Stride();
    for (int y = 0; y < picture::Height; ++y) {
        const int fromBottom = picture::Height - 1 - y;
        for (std::size_t i = 0; i < stride; ++i) {
            const bool supplied = fromBottom < c.FullRows || (fromBottom == c.FullRows && int(i) < c.PartialBytes);
            if (!supplied) {
                ASSERT_EQ(image.ScanLine(y)[i], 0) << "row " << y << " byte " << i;
            }
        }
        // Full rows are compared with the unreduced picture, so a case with FullRows above 0 needs
        // a fixture that stores the colours exactly, as rgb24.bmp does.
        if (fromBottom < c.FullRows) {
            for (int x = 0; x < picture::Width; ++x) ASSERT_EQ(bitmap.Pixel(x, y), picture::Full(x, y));
        }
    }
    // A 24-bit row cut inside a pixel keeps the bytes that came (blue, green, red in that order).
    if (image.BitCount == 24 && c.PartialBytes > 0) {
        // The first row that is not whole. With 20 bytes, pixels 0 to 5 use bytes 0 to 17 and are
        // complete, pixel 6 has bytes 18 and 19 (blue and green) but no red, and pixels 7 to 12
        // are black.
        const int y = picture::Height - 1 - c.FullRows;
        for (int x = 0; x < picture::Width; ++x) {
            TColor expected = 0;
            // TColor keeps red in its lowest byte and blue in its third, the reverse of the file's
            // order, so the mask starts at 0xFF0000 for byte 0 and moves down 8 bits for each byte
            // after it.
            for (int byte = 0; byte < 3; ++byte)
                if (3 * x + byte < c.PartialBytes) expected |= picture::Full(x, y) & (0xFF0000u >> (8 * byte));
            EXPECT_EQ(bitmap.Pixel(x, y), expected) << "pixel " << x << ", " << y;
        }
    }
}

// The size must not exceed the fixture's length: resize would fill the rest with zeros and the
// file would no longer end early.
TBytes Cut(const char* name, std::size_t size) {
    TBytes bytes = ReadFixture(name);
    bytes.resize(size);
    return bytes;
}

// A 24-bit row of 13 pixels takes 39 bytes and is padded to 40. The first case keeps the 54 header
// bytes, two rows and 20 bytes of a third. The second ends after the 256 table entries of 4 bytes,
// so no pixel byte arrives. The third has its pixels complete, but the image size field at offset
// 34 says 40, and only that one row may be taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortPixelData,
    testing::Values(TShortCase{"FileEndsMidRow", [] { return Cut("rgb24.bmp", 54 + 2 * 40 + 20); }, 2, 20},
                    TShortCase{"FileEndsAfterTheTable", [] { return Cut("pal8.bmp", 54 + 1024); }, 0, 0},
                    TShortCase{"ImageSizeFieldTakesOneRow",
                               [] {
                                   TBytes bytes = ReadFixture("rgb24.bmp");
                                   // The file keeps its length; only the field limits what is
                                   // read.
                                   PutLe32(bytes, 34, 40);
                                   return bytes;
                               },
                               1, 0}),
    [](const auto& info) { return info.param.Name; });

// ---- Channels, masks and tables ----

struct TChannelCase {
    const char* Name;
    std::uint16_t BitCount;
    // 40 puts the three masks after the header, while 52 and 108 hold them inside it. The reader
    // must find them in either place.
    std::uint32_t HeaderSize;
    std::uint32_t Masks[3];
    std::uint32_t Value;
    TColor Expected;
};

class ChannelWidth : public testing::TestWithParam<TChannelCase> {};

// Separates what is stored from what is shown: PixelValue must return the file's value unchanged,
// and only Pixel applies the masks and scales each channel to 8 bits.
TEST_P(ChannelWidth, PixelWidensNarrowChannelsAndCutsWideOnes) {
    const TChannelCase& c = GetParam();
    TBmpFields bmp;
    bmp.HeaderSize = c.HeaderSize;
    bmp.BitCount = c.BitCount;
    bmp.Compression = BiBitFields;
    bmp.Masks = {c.Masks[0], c.Masks[1], c.Masks[2]};
    // Four bytes, lowest first, make one 32-bit pixel. For 16 bits the first two are the pixel and
    // the other two pad the row to its multiple of 4 bytes.
    bmp.Pixels = {std::uint8_t(c.Value), std::uint8_t(c.Value >> 8), std::uint8_t(c.Value >> 16),
                  std::uint8_t(c.Value >> 24)};
    TBitmap bitmap;
    LoadBytes(bitmap, BuildBmp(bmp));
    ASSERT_EQ(bitmap.BitCount(), c.BitCount);
    EXPECT_EQ(bitmap.Image().PixelValue(0, 0), c.Value);
    EXPECT_EQ(bitmap.Pixel(0, 0), c.Expected);
}

// Narrow channels spread over the range 0 to 255, so that the largest value gives 255: in
// ThreeBitRed 0xA000 holds red 5 of 7, which becomes 0xB6 (182). In Bits565 the value 0x0841 holds
// 1, 2 and 1, and each comes out as 8. Wide channels keep their top eight bits: in
// TenBitChannelsKeepTopEight green 0x1FF loses its two lowest bits and becomes 0x7F. A mask of 0
// has no bits to shift or scale and must give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelWidth,
    testing::Values(
        TChannelCase{"Bits565", 16, 40, {0xF800, 0x07E0, 0x001F}, 0x0841, RGB(8, 8, 8)},
        TChannelCase{"Bits565White", 16, 40, {0xF800, 0x07E0, 0x001F}, 0xFFFF, RGB(255, 255, 255)},
        TChannelCase{"Bits444", 16, 40, {0x0F00, 0x00F0, 0x000F}, 0x0A50, RGB(0xAA, 0x55, 0x00)},
        TChannelCase{"ThreeBitRed", 16, 40, {0xE000, 0x1F00, 0x00FF}, 0xA000, RGB(0xB6, 0, 0)},
        TChannelCase{"OneBitChannels", 16, 40, {0x0004, 0x0002, 0x0001}, 0x0005, RGB(255, 0, 255)},
        TChannelCase{"ZeroMaskGivesZero", 16, 40, {0x7C00, 0, 0x001F}, 0x7FFF, RGB(255, 0, 255)},
        TChannelCase{"TenBitChannelsKeepTopEight",
                     32,
                     40,
                     {0x3FF00000, 0x000FFC00, 0x000003FF},
                     (0x3FFu << 20) | (0x1FFu << 10) | 0x0C3,
                     RGB(0xFF, 0x7F, 0x30)},
        TChannelCase{"WholeWordMask", 32, 40, {0xFFFFFFFF, 0, 0}, 0xABCDEF01, RGB(0xAB, 0, 0)},
        TChannelCase{
            "BlueInTheTopByte", 32, 40, {0x0000FF00, 0x00FF0000, 0xFF000000}, 0x123456FF, RGB(0x56, 0x34, 0x12)},
        TChannelCase{"MasksInsideA108ByteHeader", 16, 108, {0x0F00, 0x00F0, 0x000F}, 0x0123, RGB(0x11, 0x22, 0x33)},
        // 52 bytes is the shortest header that holds the masks itself (nothing may follow it for them).
        TChannelCase{"MasksInsideA52ByteHeader", 16, 52, {0xF800, 0x07E0, 0x001F}, 0x0841, RGB(8, 8, 8)},
        TChannelCase{"MasksInsideA52ByteHeader32",
                     32,
                     52,
                     {0x000000FF, 0x0000FF00, 0x00FF0000},
                     0x00123456,
                     RGB(0x56, 0x34, 0x12)}),
    [](const auto& info) { return info.param.Name; });

// A short table is legal and is not filled up on reading: Colors() keeps its 2 entries. Indices 2
// and 255 are shown as black, yet the stored index stays as it was, so saving would not lose it.
TEST(BmpRead, IndexBeyondTheTableReadsBlack) {
    TBmpFields bmp;
    bmp.Width = 4;
    bmp.BitCount = 8;
    bmp.ClrUsed = 2;
    // Entries are blue, green, red and a spare byte, so the first one is RGB(30, 20, 10).
    bmp.Table = {10, 20, 30, 0, 40, 50, 60, 0};
    bmp.Pixels = {0, 1, 2, 255};
    TBitmap bitmap;
    LoadBytes(bitmap, BuildBmp(bmp));
    ASSERT_EQ(bitmap.Colors().size(), 2u);
    EXPECT_EQ(bitmap.Pixel(0, 0), RGB(30, 20, 10));
    EXPECT_EQ(bitmap.Pixel(1, 0), RGB(60, 50, 40));
    EXPECT_EQ(bitmap.Pixel(2, 0), clBlack);
    EXPECT_EQ(bitmap.Pixel(3, 0), clBlack);
    EXPECT_EQ(bitmap.Image().PixelValue(3, 0), 255u);
}

// ---- Run-length data ----

// 16 table entries, grey, so pixel values can be checked directly.
TBytes GreyTable() {
    // A step of 17 spreads the 16 entries evenly from 0 to 255, and 4-bit and 8-bit cases can
    // share the table.
    TBytes table;
    for (int i = 0; i < 16; ++i)
        table.insert(table.end(), {std::uint8_t(i * 17), std::uint8_t(i * 17), std::uint8_t(i * 17), 0});
    return table;
}

// Wraps run-length codes in a BMP whose compression follows from the depth: 8 gives BiRle8, any
// other value BiRle4. A sizeImage of 0 names no length for the data; another value ends it after
// that many bytes.
TBytes RleFile(int bitCount, int width, int height, TBytes data, std::uint32_t sizeImage = 0) {
    TBmpFields bmp;
    bmp.Width = width;
    bmp.Height = height;
    bmp.BitCount = std::uint16_t(bitCount);
    bmp.Compression = bitCount == 8 ? BiRle8 : BiRle4;
    bmp.SizeImage = sizeImage;
    bmp.ClrUsed = 16;
    bmp.Table = GreyTable();
    bmp.Pixels = std::move(data);
    return BuildBmp(bmp);
}

// The codes in Data start with the bottom row, so the last entry of Rows is the first one encoded.
struct TRleCase {
    const char* Name;
    int BitCount, Width, Height;
    TBytes Data;
    std::uint32_t SizeImage;
    std::vector<std::vector<std::uint32_t>> Rows;  // top row first
};

class RleDecode : public testing::TestWithParam<TRleCase> {};

// Compares stored indices, not colours, and expects the depth of the file: the decoder must give
// plain rows in the same format. Pixels that no code reaches must read 0.
TEST_P(RleDecode, GivesTheIndices) {
    const TRleCase& c = GetParam();
    TBitmap bitmap;
    LoadBytes(bitmap, RleFile(c.BitCount, c.Width, c.Height, c.Data, c.SizeImage));
    ASSERT_EQ(bitmap.Width(), c.Width);
    ASSERT_EQ(bitmap.Height(), c.Height);
    EXPECT_EQ(bitmap.BitCount(), c.BitCount);
    EXPECT_FALSE(bitmap.Image().BitFields);
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x)
            EXPECT_EQ(bitmap.Image().PixelValue(x, y), c.Rows[y][x]) << "pixel " << x << ", " << y;
}

// A pair with a count above 0 repeats its value; after a 0 come the end of a row (0), the end of
// the bitmap (1), a jump right and up (2) or that many literal values. In Rle8DeltaSkipsPixels two
// pixels leave the column at 2, and the jump by 3 and 1 puts the next pixel in column 5 of the
// middle row. Literal runs are padded to an even byte count: five 4-bit values take 3 bytes and
// one of padding. In 4-bit runs the two halves alternate, so 5, 0x12 gives 1, 2, 1, 2, 1.
INSTANTIATE_TEST_SUITE_P(Cases, RleDecode,
                         testing::Values(TRleCase{"Rle8RunsAndAbsoluteRuns",
                                                  8,
                                                  6,
                                                  3,
                                                  {3, 5,  0, 3, 7, 8, 9, 0,  /* odd absolute run, padded */ 0,
                                                   0,  // row 0 (bottom)
                                                   0, 4,  1, 2, 3, 4, 2, 10, 0,
                                                   0,  // row 1
                                                   6, 11, 0, 1},
                                                  0,
                                                  {{11, 11, 11, 11, 11, 11}, {1, 2, 3, 4, 10, 10}, {5, 5, 5, 7, 8, 9}}},
                                         TRleCase{"Rle8DeltaSkipsPixels",
                                                  8,
                                                  6,
                                                  3,
                                                  {2, 1, 0, 2, 3, 1, 1, 2, 0, 0, 0, 1},
                                                  0,
                                                  {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 2}, {1, 1, 0, 0, 0, 0}}},
                                         TRleCase{"Rle8EndOfBitmapEarly",
                                                  8,
                                                  6,
                                                  3,
                                                  {6, 9, 0, 1, 6, 4, 0, 0},
                                                  0,
                                                  {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9}}},
                                         TRleCase{"Rle8DataEndsWithoutEndMark",
                                                  8,
                                                  6,
                                                  3,
                                                  {6, 9, 0, 0, 2, 3},
                                                  0,
                                                  {{0, 0, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9}}},
                                         TRleCase{"Rle8ImageSizeEndsTheData",
                                                  8,
                                                  6,
                                                  3,
                                                  {6, 9, 0, 0, 6, 4, 0, 0, 6, 4, 0, 1},
                                                  4,
                                                  {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9}}},
                                         TRleCase{"Rle4AlternatingRunsAndOddAbsoluteRun",
                                                  4,
                                                  7,
                                                  2,
                                                  {5, 0x12, 2, 0x33, 0, 0,  // row 0
                                                   0, 5, 0x45, 0x67, 0x80, /* pad */ 0, 2, 0x9A, 0, 1},
                                                  0,
                                                  {{4, 5, 6, 7, 8, 9, 10}, {1, 2, 1, 2, 1, 3, 3}}},
                                         TRleCase{"Rle4Delta",
                                                  4,
                                                  7,
                                                  2,
                                                  {1, 0xF0, 0, 2, 2, 1, 3, 0xCD, 0, 1},
                                                  0,
                                                  {{0, 0, 0, 12, 13, 12, 0}, {15, 0, 0, 0, 0, 0, 0}}}),
                         [](const auto& info) { return info.param.Name; });

// Data that runs past the bitmap may be refused as invalid or cut off; it must never write outside it.
struct TOverrunCase {
    const char* Name;
    int BitCount, Width, Height;
    // Called inside the test, so the largest input exists only while its own case runs.
    std::function<TBytes()> Data;
    std::vector<std::vector<std::uint32_t>> Rows;  // top row first, when the data is taken
};

class RleOverrun : public testing::TestWithParam<TOverrunCase> {};

// Accepts two outcomes. A refusal must carry SInvalidBitmap and leave the earlier bitmap's bytes
// as they were. If the data is taken, the size must be the header's and the pixels those in Rows,
// with the surplus dropped and not wrapped into the next row.
TEST_P(RleOverrun, FailsAsInvalidOrStopsAtTheEdge) {
    const TOverrunCase& c = GetParam();
    TBitmap bitmap;
    // Gives the bitmap content that a refused load could damage.
    bitmap.LoadFromFile(FixturePath("pal4.bmp"));
    const TBitmapImage before = bitmap.Image();
    try {
        LoadBytes(bitmap, RleFile(c.BitCount, c.Width, c.Height, c.Data()));
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), SInvalidBitmap);
        EXPECT_EQ(bitmap.Image().Bits, before.Bits);
        return;
    }
    ASSERT_EQ(bitmap.Width(), c.Width);
    ASSERT_EQ(bitmap.Height(), c.Height);
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x)
            EXPECT_EQ(bitmap.Image().PixelValue(x, y), c.Rows[y][x]) << "pixel " << x << ", " << y;
}

// Returns the unit the given number of times, followed by the tail. What is there so far is
// doubled until the length is reached, and the last copy is cut to fit: 4 bytes 50 times grow as
// 4, 8, 16, 32, 64, 128, 200. This keeps millions of repeats to a few dozen steps. The count must
// be at least 1, because the unit itself is the starting content.
TBytes Repeat(TBytes unit, std::size_t times, TBytes tail) {
    const std::size_t size = unit.size() * times;
    TBytes out = std::move(unit);
    out.reserve(size + tail.size());
    while (out.size() < size)
        out.insert(out.end(), out.begin(), out.begin() + long(std::min(out.size(), size - out.size())));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// A cut run must still use up its own bytes. In AbsoluteRunPastTheRightEdge six literals meet a
// row of 4: values 5 and 6 are dropped but read, so that the next 0, 0 is seen as the end of the
// row and the 3 lands in the row above. In DeltaBelowTheLastRow the jump of 200 rows leaves the
// bitmap of 2, and the runs after it change nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RleOverrun,
                         testing::Values(TOverrunCase{"RunPastTheRightEdge",
                                                      8,
                                                      4,
                                                      2,
                                                      [] { return TBytes{9, 7, 0, 0, 1, 3, 0, 1}; },
                                                      {{3, 0, 0, 0}, {7, 7, 7, 7}}},
                                         TOverrunCase{"AbsoluteRunPastTheRightEdge",
                                                      8,
                                                      4,
                                                      2,
                                                      [] { return TBytes{0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 1, 3, 0, 1}; },
                                                      {{3, 0, 0, 0}, {1, 2, 3, 4}}},
                                         TOverrunCase{"Rle4RunPastTheRightEdge",
                                                      4,
                                                      3,
                                                      1,
                                                      [] {
                                                          // A run of 200 in a row of 3: the count is far
                                                          // larger than the whole bitmap, and only 1, 2, 1 is
                                                          // stored.
                                                          return TBytes{200, 0x12, 0, 1};
                                                      },
                                                      {{1, 2, 1}}},
                                         TOverrunCase{"MoreRowsThanTheBitmap",
                                                      8,
                                                      2,
                                                      2,
                                                      [] {
                                                          // Fifty complete rows for a bitmap of 2; the other
                                                          // 48 have no place to go.
                                                          return Repeat({2, 5, 0, 0}, 50, {0, 1});
                                                      },
                                                      {{5, 5}, {5, 5}}},
                                         TOverrunCase{"RunsWithoutEndOfLine",
                                                      8,
                                                      2,
                                                      2,
                                                      [] {
                                                          // The runs hold 1,275,000 pixels without an end of
                                                          // row, so they all belong to the bottom row.
                                                          // Continuing into the row above would give 6 there
                                                          // instead of 0.
                                                          return Repeat({255, 6}, 5000, {0, 1});
                                                      },
                                                      {{0, 0}, {6, 6}}},
                                         TOverrunCase{"DeltaBelowTheLastRow",
                                                      8,
                                                      3,
                                                      2,
                                                      [] { return TBytes{1, 4, 0, 2, 0, 200, 3, 8, 0, 0, 3, 8, 0, 1}; },
                                                      {{0, 0, 0}, {4, 0, 0}}},
                                         // Enough deltas to the right to carry a column counter past the largest int.
                                         TOverrunCase{
                                             "DeltasPastTheLargestColumn",
                                             8,
                                             3,
                                             2,
                                             [] {
                                                 // 8,421,505 jumps of 255 columns add up to
                                                 // 2,147,483,775, which is 128 more than the largest
                                                 // int. A counter that wrapped could point back into
                                                 // the row and store the 9. After the end of the row
                                                 // the column must be 0 again, so the 4 appears at
                                                 // the left of the top row.
                                                 return Repeat({0, 2, 255, 0}, 8421505, {1, 9, 0, 0, 1, 4, 0, 1});
                                             },
                                             {{4, 0, 0}, {0, 0, 0}}}),
                         [](const auto& info) { return info.param.Name; });

TEST(BmpRead, Rle8FromImageMagickRunsIntoThePaddingAndStillReads) {
    // ImageMagick encodes each row's padding too, so every row of this file has a run past the width.
    TBitmap bitmap;
    // This load must succeed, so refusing each run that passes the width is not open to the
    // decoder, although RleOverrun would accept it.
    bitmap.LoadFromFile(FixturePath("rle8.bmp"));
    // Column 12 is the last one and column 0 of the next row follows it: the extra values may
    // neither replace the one nor spill into the other.
    EXPECT_EQ(bitmap.Pixel(12, 0), picture::Full(12, 0));
    EXPECT_EQ(bitmap.Pixel(0, 1), picture::Full(0, 1));
}

// ---- Files that are refused ----

struct TBadCase {
    const char* Name;
    std::function<TBytes()> Make;
    // Compared as a whole text, so each case also fixes which kind of failure is reported, not
    // just that there is one.
    const char* Message;
};

// Overwrites bytes in place without changing the length. With at(), an offset past the end of the
// fixture throws instead of writing outside it.
TBytes Patched(const char* name, std::size_t at, std::vector<std::uint8_t> bytes) {
    TBytes data = ReadFixture(name);
    for (std::size_t i = 0; i < bytes.size(); ++i) data.at(at + i) = bytes[i];
    return data;
}

// Builds a file whose header may claim anything, while only 64 zero bytes of pixels follow. That
// is enough for the 2 x 2 cases, so they fail for their format and not for missing data, and far
// too little for the large ones. A headerSize of 12 gives the core header.
TBytes Header(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression = BiRgb,
              std::uint32_t clrUsed = 0, std::uint32_t headerSize = 40) {
    TBmpFields bmp;
    bmp.HeaderSize = headerSize;
    bmp.Width = width;
    bmp.Height = height;
    bmp.BitCount = bitCount;
    bmp.Compression = compression;
    bmp.ClrUsed = clrUsed;
    bmp.Pixels.assign(64, 0);
    return BuildBmp(bmp);
}

class BadFile : public testing::TestWithParam<TBadCase> {};

// A failed load must be complete or have no effect: size, depth, table and bytes are compared with
// a copy taken before it. The reader therefore has to build the new image apart and replace the
// old one only when nothing can fail any more.
TEST_P(BadFile, FailsWithItsMessageAndKeepsThePreviousContent) {
    const TBadCase& c = GetParam();
    TBitmap bitmap;
    bitmap.LoadFromFile(FixturePath("pal8.bmp"));
    const TBitmapImage before = bitmap.Image();
    const TBytes bytes = c.Make();
    TCountingStream stream(bytes);
    // The copy, the file bytes and the stream are made before this, so their own allocations do
    // not count against the limit below.
    ResetLargestAllocation();
    try {
        bitmap.LoadFromStream(stream);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), c.Message);
    }
    // Nothing here may read or allocate its way through a size the file only claims: the reads ask for
    // the file's bytes and at most one read chunk more, and no allocation is larger than a chunk.
    EXPECT_LE(stream.Asked, bytes.size() + 65536);
    EXPECT_LT(LargestAllocation(), std::size_t(1) << 20);
    EXPECT_EQ(bitmap.Width(), before.Width);
    EXPECT_EQ(bitmap.Height(), before.Height);
    EXPECT_EQ(bitmap.BitCount(), before.BitCount);
    EXPECT_EQ(bitmap.Colors(), before.Colors);
    EXPECT_EQ(bitmap.Image().Bits, before.Bits);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(NotABitmap, BadFile, testing::Values(
    TBadCase{"WrongMagic", [] { return Patched("rgb24.bmp", 0, {'B', 'A'}); }, SInvalidBitmap},
    TBadCase{"SwappedMagic", [] { return Patched("rgb24.bmp", 0, {'M', 'B'}); }, SInvalidBitmap},
    TBadCase{"NoPlanes", [] { return Patched("rgb24.bmp", 26, {0, 0}); }, SInvalidBitmap},
    TBadCase{"TwoPlanes", [] { return Patched("pal8.bmp", 26, {2, 0}); }, SInvalidBitmap},
    TBadCase{"CoreHeaderTwoPlanes", [] { return Patched("core4.bmp", 22, {2, 0}); }, SInvalidBitmap}),
    [](const auto& info) { return info.param.Name; });

// Headers, masks and tables must be complete, unlike pixel data, whose missing part reads as 0.
// The cuts fall on the edges: 14 and 40 bytes of headers make 54, so 53 lacks one byte; a table of
// 256 entries takes 1024 bytes, and the core table of 16 entries of 3 bytes takes 48.
// TableCountFarPastTheEnd claims 0x0FFFFFFF entries, 4 bytes less than a gibibyte, so it passes
// the size limit and fails when the stream runs out.
INSTANTIATE_TEST_SUITE_P(EndsInsideHeaders, BadFile, testing::Values(
    TBadCase{"OneByte", [] { return Cut("rgb24.bmp", 1); }, SStreamRead},
    TBadCase{"InsideFileHeader", [] { return Cut("rgb24.bmp", 13); }, SStreamRead},
    TBadCase{"OnlyFileHeader", [] { return Cut("rgb24.bmp", 14); }, SStreamRead},
    TBadCase{"InsideHeaderSize", [] { return Cut("rgb24.bmp", 16); }, SStreamRead},
    TBadCase{"InsideInfoHeader", [] { return Cut("rgb24.bmp", 30); }, SStreamRead},
    TBadCase{"LastInfoHeaderByteMissing", [] { return Cut("rgb24.bmp", 53); }, SStreamRead},
    TBadCase{"InsideV5Header", [] { return Cut("v5_rgb24.bmp", 100); }, SStreamRead},
    TBadCase{"InsideCoreHeader", [] { return Cut("core24.bmp", 20); }, SStreamRead},
    TBadCase{"InsideMasks", [] { return Cut("bf565.bmp", 54 + 6); }, SStreamRead},
    TBadCase{"InsideColourTable", [] { return Cut("pal8.bmp", 54 + 1023); }, SStreamRead},
    TBadCase{"InsideCoreColourTable", [] { return Cut("core4.bmp", 26 + 47); }, SStreamRead},
    TBadCase{"HeaderSizeFarPastTheEnd", [] { return Patched("rgb24.bmp", 14, {0xF0, 0xFF, 0xFF, 0x7F}); },
             SStreamRead},
    TBadCase{"TableCountFarPastTheEnd", [] { return Header(1, 1, 8, BiRgb, 0x0FFFFFFF); }, SStreamRead}),
    [](const auto& info) { return info.param.Name; });

// Sizes need 64-bit arithmetic before the limit is applied. 16384 x 16385 pixels of 4 bytes are
// 65,536 bytes over a gibibyte. 0x40000001 table entries of 4 bytes would wrap to 4 in 32 bits and
// look harmless. INT32_MIN as a height means 2,147,483,648 rows, a number that its own type cannot
// hold once negated. LargestTableCount shows that the table is measured for 24-bit files too,
// whose pixels do not use it.
INSTANTIATE_TEST_SUITE_P(TooLarge, BadFile, testing::Values(
    TBadCase{"HundredThousandSquare", [] { return Header(100000, 100000, 24); }, SOutOfMemory},
    TBadCase{"LargestWidthAndHeight", [] { return Header(INT32_MAX, INT32_MAX, 32); }, SOutOfMemory},
    TBadCase{"LargestTopDownHeight", [] { return Header(1, INT32_MIN, 1); }, SOutOfMemory},
    TBadCase{"JustOverAGibibyte", [] { return Header(16384, 16385, 32); }, SOutOfMemory},
    TBadCase{"RleJustOverAGibibyte", [] { return Header(32768, 32769, 8, BiRle8); }, SOutOfMemory},
    TBadCase{"TableOverAGibibyte", [] { return Header(1, 1, 8, BiRgb, 0x40000001); }, SOutOfMemory},
    TBadCase{"LargestTableCount", [] { return Header(1, 1, 24, BiRgb, 0xFFFFFFFF); }, SOutOfMemory}),
    [](const auto& info) { return info.param.Name; });

// Each size is small, so the format alone is the reason for the refusal. Compression and depth are
// judged as a pair: BiRle8 goes with 8 bits, BiRle4 with 4, and BiBitFields with neither 8 nor 24.
// A negative height is valid for plain rows but not for run-length data, and a negative width is
// not valid at all.
INSTANTIATE_TEST_SUITE_P(NotCovered, BadFile, testing::Values(
    TBadCase{"ZeroBits", [] { return Header(2, 2, 0); }, SInvalidBitmap},
    TBadCase{"TwoBits", [] { return Header(2, 2, 2); }, SInvalidBitmap},
    TBadCase{"TwelveBits", [] { return Header(2, 2, 12); }, SInvalidBitmap},
    TBadCase{"FortyEightBits", [] { return Header(2, 2, 48); }, SInvalidBitmap},
    TBadCase{"JpegCompression", [] { return Header(2, 2, 24, 4); }, SInvalidBitmap},
    TBadCase{"PngCompression", [] { return Header(2, 2, 24, 5); }, SInvalidBitmap},
    TBadCase{"AlphaBitFields", [] { return Header(2, 2, 32, 6); }, SInvalidBitmap},
    TBadCase{"UnknownCompression", [] { return Header(2, 2, 8, 0xFFFFFFFF); }, SInvalidBitmap},
    TBadCase{"Rle8WithFourBits", [] { return Header(2, 2, 4, BiRle8); }, SInvalidBitmap},
    TBadCase{"Rle4WithEightBits", [] { return Header(2, 2, 8, BiRle4); }, SInvalidBitmap},
    TBadCase{"Rle8WithTwentyFourBits", [] { return Header(2, 2, 24, BiRle8); }, SInvalidBitmap},
    TBadCase{"BitFieldsWithEightBits", [] { return Header(2, 2, 8, BiBitFields); }, SInvalidBitmap},
    TBadCase{"BitFieldsWithTwentyFourBits", [] { return Header(2, 2, 24, BiBitFields); }, SInvalidBitmap},
    TBadCase{"NegativeWidth", [] { return Header(-2, 2, 24); }, SInvalidBitmap},
    TBadCase{"Rle8TopDown", [] { return Header(2, -2, 8, BiRle8); }, SInvalidBitmap},
    TBadCase{"Rle4TopDown", [] { return Header(2, -2, 4, BiRle4); }, SInvalidBitmap},
    // The core header knows only 1, 4, 8 and 24 bits.
    TBadCase{"CoreHeaderZeroBits", [] { return Header(2, 2, 0, BiRgb, 0, 12); }, SInvalidBitmap},
    TBadCase{"CoreHeaderSixteenBits", [] { return Header(2, 2, 16, BiRgb, 0, 12); }, SInvalidBitmap},
    TBadCase{"CoreHeaderThirtyTwoBits", [] { return Header(2, 2, 32, BiRgb, 0, 12); }, SInvalidBitmap}),
    [](const auto& info) { return info.param.Name; });
// clang-format on

}  // namespace
