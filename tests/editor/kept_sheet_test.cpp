// The history's packed sheets: the tiles an import changed found band by band from the packed form, the
// sheet packed and let go before an import reads the new one, and back whole when the import fails.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "fixtures.h"
#include "history.h"
#include "paths.h"
#include "tilediff.h"

namespace {

// A sheet of rows tile rows, tile n painted from n's number (8 bits: a grey table, so grey), with the
// pixels of the tiles in touched painted otherwise.
std::unique_ptr<TBitmap> Sheet(int rows, int bitCount, bool bottomUp, const std::vector<int>& touched = {},
                               int width = SheetWidth) {
    auto sheet = std::make_unique<TBitmap>(width, rows * TileSize, bitCount);
    TBitmapImage& image = sheet->MutableImage();
    image.BottomUp = bottomUp;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const int n = y / TileSize * TilesPerRow + std::min(x / TileSize, TilesPerRow - 1);
            auto v = std::uint8_t(n * 37 % 251);
            for (const int t : touched)
                if (t == n && x % TileSize == 9 && y % TileSize == 30) v = std::uint8_t(v ^ 0x80);
            image.SetPixel(x, y, RGB(v, v, v));
        }
    return sheet;
}

// A 24-bit band holds 34 tile rows (340 tiles), an 8-bit one 102, a 4-bit one 204: sheets of 80 rows span
// several bands, and tiles either side of each band's edge are touched.
TEST(KeptSheetTest, ChangedTilesFromThePackedFormAreThoseOfTheWholeSheets) {
    struct TCase {
        const char* Name;
        int RowsBefore, BitsBefore;
        bool UpBefore;
        std::int32_t CountBefore;
        int RowsAfter, BitsAfter;
        bool UpAfter;
        std::vector<int> Touched;
        int WidthAfter = SheetWidth;
    };
    const std::vector<int> edges = {0, 339, 340, 341, 679, 680, 1019, 1020, 1021, 799};
    const TCase cases[] = {
        {"same depth and order", 80, 24, true, 800, 80, 24, true, edges},
        {"rows stored the other way", 80, 24, true, 800, 80, 24, false, edges},
        {"another depth, same colours", 80, 8, false, 800, 80, 24, true, {5, 101, 102, 103}},
        {"more tiles after", 40, 24, true, 400, 80, 24, true, {339, 340, 399}},
        {"fewer tiles after", 80, 24, true, 800, 35, 24, false, {0, 340, 349}},
        {"fewer tiles counted than the sheet holds", 80, 24, true, 345, 80, 24, true, {339, 344, 345}},
        {"more tiles counted than the sheet holds", 35, 24, true, 800, 80, 24, true, {349}},
        {"a narrow sheet after", 40, 24, true, 400, 40, 24, true, {}, 300},
        {"4 bits", 80, 4, true, 800, 80, 4, true, {203, 204, 205}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto before = Sheet(c.RowsBefore, c.BitsBefore, c.UpBefore);
        const auto after = Sheet(c.RowsAfter, c.BitsAfter, c.UpAfter, c.Touched, c.WidthAfter);
        const std::int32_t countAfter = c.RowsAfter * TilesPerRow;
        const std::vector<bool> whole = ChangedTiles(before->Image(), c.CountBefore, after->Image(), countAfter);
        // The fixture does what it says: the touched tiles that both hold differ, the others do not.
        for (const int t : c.Touched) {
            if (t < std::min<int>(c.CountBefore, c.RowsBefore * TilesPerRow) && t < countAfter) {
                EXPECT_TRUE(whole[std::size_t(t)]) << t;
            }
        }

        TKeptSheet kept(*before);
        kept.Pack();
        const TKeptSheet::TDifference packed = kept.Compare(c.CountBefore, after->Image(), countAfter);
        ASSERT_EQ(packed.Changed.size(), whole.size());
        for (std::size_t n = 0; n < whole.size(); ++n) EXPECT_EQ(packed.Changed[n], whole[n]) << n;
        EXPECT_FALSE(packed.Same);
    }
}

// Same means the same rows, table and masks, whichever order each stores its rows in; Adopt then takes the
// pixels only when every field agrees.
TEST(KeptSheetTest, TheSameSheetAgainIsToldAndAdoptedOnlyWhenEveryFieldAgrees) {
    const auto sheet = Sheet(40, 24, true);
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "shown");
        TKeptSheet kept(*sheet);
        if (packed) kept.Pack();
        EXPECT_TRUE(kept.Compare(0, Sheet(40, 24, true)->Image(), 400).Same);
        EXPECT_TRUE(kept.Compare(400, Sheet(40, 24, false)->Image(), 400).Same);
        EXPECT_FALSE(kept.Compare(0, Sheet(40, 24, true, {399})->Image(), 400).Same);
        EXPECT_FALSE(kept.Compare(0, Sheet(41, 24, true)->Image(), 410).Same);
        EXPECT_FALSE(kept.Compare(0, Sheet(40, 32, true)->Image(), 400).Same);
        const TKeptSheet::TDifference none = kept.Compare(400, Sheet(40, 24, true)->Image(), 400);
        EXPECT_EQ(none.Changed, std::vector<bool>(400, false));
    }
    TKeptSheet kept(*sheet);
    kept.Pack();
    EXPECT_FALSE(kept.Adopt(*Sheet(40, 24, false)));  // the same colours, the rows kept the other way
    const auto again = Sheet(40, 24, true);
    ASSERT_TRUE(kept.Adopt(*again));
    EXPECT_TRUE(kept.ShownBy(*again));
    TBitmap shown;
    kept.ShowIn(shown);
    EXPECT_EQ(&shown.Image(), &again->Image());  // shared, not unpacked
}

// PackOutOf lets the pixels go and leaves the format; ShowIn brings back every byte of every depth and order.
TEST(KeptSheetTest, PackedOutAndShownAgainGivesBackEveryByte) {
    for (const int bits : {1, 4, 8, 16, 24, 32})
        for (const bool up : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (up ? " bottom-up" : " top-down"));
            const auto made = Sheet(45, bits, up);
            TBitmap& sheet = *made;
            sheet.Transparent = true;
            const TBitmapImage copy = sheet.Image();
            TKeptSheet kept(sheet);
            kept.PackOutOf(sheet);
            EXPECT_FALSE(kept.ShownBy(sheet));
            EXPECT_TRUE(sheet.Empty());
            EXPECT_EQ(sheet.BitCount(), bits);
            EXPECT_EQ(sheet.Colors(), copy.Colors);
            EXPECT_TRUE(sheet.Transparent);
            EXPECT_GT(kept.PackedBytes(), 0u);
            kept.ShowIn(sheet);
            EXPECT_EQ(sheet.Image().Bits, copy.Bits);
            EXPECT_EQ(sheet.Image().BottomUp, up);
            EXPECT_EQ(sheet.Height(), copy.Height);
        }
}

class KeptSheetDocumentTest : public ::testing::Test {
protected:
    QString File(const char* name) const { return Dir.filePath(QLatin1String(name)); }
    QString Write(const char* name, const std::unique_ptr<TBitmap>& sheet) const {
        sheet->SaveToFile(FilePath(File(name)));
        return File(name);
    }
    QTemporaryDir Dir;
    TDocument Document;
};

// A refused import has let the old sheet go before reading: it is shown again, byte for byte, and the set
// counts as unchanged.
TEST_F(KeptSheetDocumentTest, ARefusedImportShowsTheOldSheetAgain) {
    WriteArchive<TTerrTiles>(File("set.tia"), 40);
    Document.Open(File("set.tia"));
    const TBitmapImage was = Document.Tiles().Bitmap().Image();
    std::vector<unsigned char> damaged = ReadBytes(Write("good.bmp", Sheet(2, 24, true)));
    damaged[28] = 7;  // 7 bits per pixel
    WriteBytes(File("bad.bmp"), damaged);
    EXPECT_ANY_THROW(Document.Import(File("bad.bmp")));
    EXPECT_EQ(Document.Tiles().Count(), 400);
    EXPECT_EQ(Document.Tiles().Bitmap().Image().Bits, was.Bits);
    EXPECT_EQ(Document.Tiles().Bitmap().Image().Height, was.Height);
    EXPECT_FALSE(Document.Modified());
    // The set goes on as before: an import and its Undo.
    Document.Import(Write("next.bmp", Sheet(3, 8, false)));
    Document.Undo();
    EXPECT_EQ(Document.Tiles().Bitmap().Image().Bits, was.Bits);
}

// The same file imported again is kept once: its step's sheets are one, and Undo shows the same pixels.
TEST_F(KeptSheetDocumentTest, TheSameSheetImportedAgainIsKeptOnce) {
    const QString a = Write("a.bmp", Sheet(40, 24, true)), b = Write("b.bmp", Sheet(40, 24, true, {7}));
    Document.Import(a);
    Document.Import(b);
    const TImportReport report = Document.Import(b);
    EXPECT_EQ(report.Changed, 0);
    const TBitmapImage* shown = &Document.Tiles().Bitmap().Image();
    const std::size_t bytes = Document.HistoryBytes();
    Document.Undo();
    // Nothing packed or unpacked: the step's two states share one sheet.
    EXPECT_EQ(Document.HistoryBytes(), bytes);
    EXPECT_EQ(&Document.Tiles().Bitmap().Image(), shown);
    Document.Undo();
    EXPECT_FALSE(Document.Tiles().Bitmap().Image().SameRows(Sheet(40, 24, true, {7})->Image()));
    EXPECT_TRUE(Document.Tiles().Bitmap().Image().SameRows(Sheet(40, 24, true)->Image()));
}

}  // namespace
