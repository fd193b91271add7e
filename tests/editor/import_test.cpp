// What an import says and keeps: the report and its note, the tiles it marks, the sheet file imported again,
// and the history's packed sheets and budget.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "fixtures.h"
#include "importnote.h"
#include "language.h"
#include "paths.h"
#include "tilecells.h"
#include "tileimages.h"

namespace {

class ImportTest : public ::testing::Test {
protected:
    QString File(const char* name) const { return Dir.filePath(QLatin1String(name)); }
    // A 320-wide sheet of whole rows whose pixel (x, y) is colour(x, y), at that depth (8 bits: a grey
    // table, so colour must be grey).
    template <class F>
    QString Sheet(const char* name, int rows, int bitCount, F colour) const {
        TBitmap sheet(SheetWidth, rows * TileSize, bitCount);
        for (int y = 0; y < sheet.Height(); ++y)
            for (int x = 0; x < SheetWidth; ++x) sheet.MutableImage().SetPixel(x, y, colour(x, y));
        sheet.SaveToFile(FilePath(File(name)));
        return File(name);
    }
    void Touch(const QString& path, int rows) { WriteSheetRows(path, rows); }

    QTemporaryDir Dir;
    TDocument Document;
};

TColor Grey(int x, int y) {
    const auto v = std::uint8_t((x / TileSize * 7 + y / TileSize * 40) & 0xFF);
    return RGB(v, v, v);
}

// The counts, what the import rules did, the tiles changed, added and removed, and the flags that went.
TEST_F(ImportTest, ReportSaysWhatTheImportChanged) {
    WriteArchive<TTerrTiles>(File("set.tia"), 102);  // 1,020 tiles, tile i with byte i mod 4
    struct TCase {
        int Width, Height;
        int CountAfter, Changed, Added, Removed, FlaggedDropped;
        std::string Note;  // in English
    };
    const TCase cases[] = {
        // Column 9 of each row is partly white now.
        {300, 320, 100, 10, 0, 920, 690,
         "Import: 1020 → 100 tiles; 300 x 320: columns 300–319 filled with white; 10 changed, 0 added, 920 removed; "
         "690 removed tiles had flags: Undo brings them back"},
        {320, 3200, 1000, 0, 0, 20, 15,
         "Import: 1020 → 1000 tiles; 0 changed, 0 added, 20 removed; 15 removed tiles had flags: Undo brings them "
         "back"},
        {330, 3300, 1030, 0, 10, 0, 0,
         "Import: 1020 → 1030 tiles; 330 x 3300: 10 columns and 4 rows dropped; 0 changed, 10 added, 0 removed"},
    };
    UseLanguage(QStringLiteral("en"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Note);
        Document.Open(File("set.tia"));
        WriteSheet(File("sheet.bmp"), c.Width, c.Height);
        const TImportReport report = Document.Import(File("sheet.bmp"));
        EXPECT_EQ(report.CountBefore, 1020);
        EXPECT_EQ(report.CountAfter, c.CountAfter);
        EXPECT_EQ(report.Changed, c.Changed);
        EXPECT_EQ(report.Added, c.Added);
        EXPECT_EQ(report.Removed, c.Removed);
        EXPECT_EQ(report.FlaggedDropped, c.FlaggedDropped);
        EXPECT_EQ(TImportNote::Text(report).toStdString(), c.Note);
        // The flags of the tiles that stay are kept by number; Undo brings back the others.
        EXPECT_EQ(Document.Tiles().GetAttr(99), 3);
        Document.Undo();
        EXPECT_EQ(Document.Tiles().Count(), 1020);
        EXPECT_EQ(Document.Tiles().GetAttr(1019), 3);
    }
    // Into an empty set: only the count.
    Document.New(TerrainKind);
    WriteSheetRows(File("sheet.bmp"), 2);
    EXPECT_EQ(TImportNote::Text(Document.Import(File("sheet.bmp"))).toStdString(), "Import: 0 → 20 tiles");
    UseLanguage(QString::fromLatin1(SourceLanguage));
}

// The window's phrases of the report say in English what tia prints.
TEST_F(ImportTest, ReportPhrasesTranslateToTheCommandLinesWords) {
    UseLanguage(QStringLiteral("en"));
    for (const TReportPhrase* phrase : ReportPhrases())
        EXPECT_EQ(CoreText("ImportReport", phrase->Caption).toStdString(), phrase->Text);
    UseLanguage(QString::fromLatin1(SourceLanguage));
}

// Changed means other colours: the same picture at another depth changes nothing; one pixel changes a tile.
TEST_F(ImportTest, MarksTheTilesWhoseColoursChangedUntilSave) {
    Document.Import(Sheet("grey8.bmp", 2, 8, Grey));
    EXPECT_FALSE(Document.Marked(0));  // an import into an empty set marks nothing
    TImportReport report = Document.Import(Sheet("grey24.bmp", 2, 24, Grey));
    EXPECT_EQ(report.Changed, 0);
    for (int n = 0; n < 20; ++n) EXPECT_FALSE(Document.Marked(n)) << n;

    report = Document.Import(Sheet("changed.bmp", 3, 24, [](int x, int y) {
        return x == 3 * TileSize + 5 && y == TileSize + 7 ? RGB(255, 0, 0) : Grey(x, y);
    }));
    EXPECT_EQ(report.Changed, 1);
    EXPECT_EQ(report.Added, 10);
    std::vector<int> marked;
    for (int n = 0; n < 40; ++n)
        if (Document.Marked(n)) marked.push_back(n);
    EXPECT_EQ(marked, (std::vector<int>{13, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));

    Document.Save(File("set.tia"));
    EXPECT_FALSE(Document.Marked(13));
}

// Four imports and four undos: each Undo brings back the exact sheet; the packed sheets are counted.
TEST_F(ImportTest, UndoBringsBackEachSheetFromItsPackedForm) {
    std::vector<TBitmapImage> sheets;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "s" + std::to_string(i) + ".bmp";
        Document.Import(Sheet(name.c_str(), 2 + i, i % 2 ? 8 : 24, [i](int x, int y) { return Grey(x + i, y); }));
        sheets.push_back(Document.Tiles().Bitmap().Image());
    }
    EXPECT_GT(Document.HistoryBytes(), 0u);
    for (int i = 3; i > 0; --i) {
        Document.Undo();
        EXPECT_TRUE(Document.Tiles().Bitmap().Image().SameRows(sheets[std::size_t(i - 1)])) << i;
        EXPECT_EQ(Document.Tiles().Bitmap().Image().Colors, sheets[std::size_t(i - 1)].Colors);
    }
    Document.Undo();
    EXPECT_EQ(Document.Tiles().Count(), 0);
    for (int i = 0; i < 4; ++i) {
        Document.Redo();
        EXPECT_TRUE(Document.Tiles().Bitmap().Image().SameRows(sheets[std::size_t(i)])) << i;
    }
}

// Past the budget the oldest import steps go, and Undo's text says the history reaches no further.
TEST_F(ImportTest, PastTheBudgetTheOldestImportsGoAndUndoSaysSo) {
    Document.Import(Sheet("a.bmp", 2, 24, Grey));
    Document.ChangeAttrs({0}, {1}, QStringLiteral("flag"));
    Document.Import(Sheet("b.bmp", 3, 24, [](int x, int y) { return Grey(x + 1, y); }));
    Document.Import(Sheet("c.bmp", 4, 24, [](int x, int y) { return Grey(x + 2, y); }));
    const TBitmapImage b = [&] {
        Document.Undo();
        TBitmapImage image = Document.Tiles().Bitmap().Image();
        Document.Redo();
        return image;
    }();
    EXPECT_EQ(Document.UndoText().toStdString(), "匯入圖檔");
    const std::size_t all = Document.HistoryBytes();
    Document.SetHistoryBudget(all - 1);
    EXPECT_LT(Document.HistoryBytes(), all);
    EXPECT_EQ(Document.UndoText().toStdString(), "匯入圖檔（更早的步驟已超出記錄上限）");
    Document.Undo();
    EXPECT_TRUE(Document.Tiles().Bitmap().Image().SameRows(b));
    EXPECT_FALSE(Document.CanUndo());
    Document.Undo();  // out of reach: nothing happens
    EXPECT_TRUE(Document.Tiles().Bitmap().Image().SameRows(b));
    EXPECT_EQ(Document.UndoText().toStdString(), "（更早的步驟已超出記錄上限）");
    // A new set starts a history with nothing dropped.
    Document.New(TerrainKind);
    EXPECT_EQ(Document.UndoText().toStdString(), "");
}

// The sheet file is remembered per archive; a change to it on disk is offered once; re-import is one step.
TEST_F(ImportTest, TheArchivesSheetFileIsImportedAgain) {
    WriteArchive<TTerrTiles>(File("set.tia"), 2);
    Document.Open(File("set.tia"));
    EXPECT_TRUE(Document.SheetFile().isEmpty());
    WriteSheetRows(File("art.bmp"), 2);
    Document.Import(File("art.bmp"));
    Document.Save(File("set.tia"));

    TDocument again;
    again.Open(File("set.tia"));
    EXPECT_EQ(again.SheetFile(), File("art.bmp"));
    EXPECT_FALSE(again.TakeReimportOffer());
    Touch(File("art.bmp"), 3);
    EXPECT_TRUE(again.TakeReimportOffer());
    EXPECT_FALSE(again.TakeReimportOffer());  // once per change
    again.ChangeAttrs({1}, {2}, QStringLiteral("flag"));
    const int steps = again.History().count();
    const TImportReport report = again.Reimport();
    EXPECT_EQ(report.CountAfter, 30);
    EXPECT_EQ(report.Added, 10);
    EXPECT_EQ(again.History().count(), steps + 1);
    EXPECT_EQ(again.Tiles().GetAttr(1), 2);
    // Another archive has a sheet file of its own (none here).
    WriteArchive<TTerrTiles>(File("other.tia"), 1);
    again.Open(File("other.tia"));
    EXPECT_TRUE(again.SheetFile().isEmpty());
}

// The note shows in the status bar under the client area, which keeps its designed size; Save ends it.
TEST_F(ImportTest, TheNoteShowsBelowTheClientAreaUntilSave) {
    TErrorBoxCapture errors;
    TScriptedMainForm form;
    form.show();
    QStatusBar* bar = form.statusBar();
    const QSize client = form.centralWidget()->size();
    EXPECT_EQ(client, QSize(481, 359));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(form.mnuReimport->isEnabled());

    WriteSheetRows(File("a.bmp"), 2);
    form.ImportFile(File("a.bmp"));
    WriteSheetRows(File("b.bmp"), 3);
    form.ImportFile(File("b.bmp"));
    auto* note = form.findChild<QLabel*>(QStringLiteral("lblImportNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(note->text().toStdString(), "匯入圖檔：20 → 30 張圖片；變更 0 張、新增 10 張、移除 0 張");
    EXPECT_EQ(note->accessibleName().toStdString(), "匯入結果");
    EXPECT_EQ(form.centralWidget()->size(), client);
    EXPECT_EQ(form.centralWidget()->pos().y(), form.menuBar()->height());
    EXPECT_TRUE(form.mnuReimport->isEnabled());
    EXPECT_EQ(form.grdPreviewCellHint(5, 2).toStdString(), "編號 25（這次匯入變更）");

    form.Answer(ChooseFile(File("set.tia")));
    form.mnuSave->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(form.grdPreviewCellHint(5, 2).toStdString(), "編號 25");
    EXPECT_TRUE(errors.Texts.empty());
}

// With the counts the user turned on, the note comes above them and its end leaves the counts; with the
// counts turned off during a note, the bar stays for the note. The window grows and shrinks by what the bar
// shows, so the client area keeps its size.
TEST_F(ImportTest, TheNoteAndTheCountsShareTheStatusBar) {
    TErrorBoxCapture errors;
    TScriptedMainForm form;
    form.show();
    QStatusBar* bar = form.statusBar();
    auto* counts = form.findChild<QLabel*>(QStringLiteral("lblStatusCounts"));
    auto* note = form.findChild<QLabel*>(QStringLiteral("lblImportNote"));
    ASSERT_TRUE(counts && note);
    const int bare = form.height();

    form.mnuShowStatusBar->trigger();
    const int withBar = form.height();
    EXPECT_GT(withBar, bare);
    WriteSheetRows(File("a.bmp"), 2);
    form.ImportFile(File("a.bmp"));
    EXPECT_TRUE(bar->isVisible() && counts->isVisible() && note->isVisible());
    EXPECT_GT(form.height(), withBar);
    EXPECT_LT(note->geometry().bottom(), counts->geometry().top());
    EXPECT_EQ(note->width(), counts->width());
    EXPECT_EQ(form.centralWidget()->size(), QSize(481, 359));

    form.mnuShowStatusBar->trigger();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(counts->isVisible());
    EXPECT_FALSE(note->text().isEmpty());
    EXPECT_EQ(form.centralWidget()->size(), QSize(481, 359));

    form.mnuShowStatusBar->trigger();
    form.Answer(ChooseFile(File("set.tia")));
    form.mnuSave->trigger();
    EXPECT_TRUE(note->text().isEmpty());
    EXPECT_TRUE(bar->isVisible() && counts->isVisible());
    EXPECT_EQ(form.height(), withBar);

    form.mnuShowStatusBar->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(form.height(), bare);
    EXPECT_TRUE(errors.Texts.empty());
}

// The mark of a changed tile: its own corner and colour, apart from the flag marks.
TEST(TileCellsChangedMark, DrawsATriangleInTheBottomRightCorner) {
    TTerrTiles tiles;
    QTemporaryDir dir;
    WriteSheetRows(dir.filePath(QStringLiteral("s.bmp")), 1);
    tiles.ImportBitmap(FilePath(dir.filePath(QStringLiteral("s.bmp"))));
    for (const bool changed : {false, true}) {
        QImage cell(TileSize, TileSize, QImage::Format_RGB32);
        QPainter painter(&cell);
        TTileCells::Draw(painter, QRect(0, 0, TileSize, TileSize), tiles, 4, 3, true, changed);
        painter.end();
        const QColor corner = cell.pixelColor(TileSize - 5, TileSize - 5);
        EXPECT_EQ(corner == QColor(40, 110, 255), changed);
        const TColor tile = TileColor(4);
        EXPECT_EQ(cell.pixelColor(4, TileSize - 4), QColor(GetRValue(tile), GetGValue(tile), GetBValue(tile)));
    }
}

// A row drawn at once from its kept image equals its cells drawn one by one as the grid draws them, at every
// zoom and screen scale, with flag marks, changed marks and black cells past the tiles; a cell whose look
// changes is drawn anew.
TEST(TileCellsRow, EqualsTheCellsDrawnOneByOne) {
    TTerrTiles tiles;
    QTemporaryDir dir;
    WriteSheetRows(dir.filePath(QStringLiteral("s.bmp")), 3);
    tiles.ImportBitmap(FilePath(dir.filePath(QStringLiteral("s.bmp"))));
    tiles.SetCount(25);
    int flip = 0;
    const auto look = [&](int n) { return TTileCells::TCellLook{std::uint8_t((n + flip) % 4), true, n % 3 == 0}; };
    TTileImages images;
    constexpr int FirstCol = 1, LastCol = 8;
    for (const int zoom : {1, 2, 4}) {
        for (const int screen : {1, 2}) {
            for (const int row : {0, 2}) {
                for (const int flipped : {0, 1}) {
                    SCOPED_TRACE("zoom " + std::to_string(zoom) + ", screen " + std::to_string(screen) + ", row " +
                                 std::to_string(row) + (flipped ? ", flags changed" : ""));
                    flip = flipped;
                    const int pitch = TileSize * zoom + 1;
                    const auto canvas = [&] {
                        QImage image(10 * pitch * screen, TileSize * zoom * screen, QImage::Format_RGB32);
                        image.setDevicePixelRatio(screen);
                        image.fill(Qt::gray);
                        return image;
                    };
                    const auto cellAt = [&](int col) {
                        return QRect(col * pitch, 0, TileSize * zoom, TileSize * zoom);
                    };
                    QImage cells = canvas();
                    {
                        QPainter painter(&cells);
                        for (int col = FirstCol; col <= LastCol; ++col) {
                            const QRect cell = cellAt(col);
                            painter.save();
                            painter.setClipRect(cell);
                            painter.translate(cell.topLeft());
                            painter.scale(zoom, zoom);
                            painter.translate(-cell.topLeft());
                            const int n = row * 10 + col;
                            const TTileCells::TCellLook l = look(n);
                            TTileCells::Draw(painter, QRect(cell.topLeft(), QSize(TileSize, TileSize)), tiles, n,
                                             l.Flags, l.Marks, l.Changed, &images);
                            painter.restore();
                        }
                    }
                    QImage rows = canvas();
                    {
                        QPainter painter(&rows);
                        ASSERT_TRUE(TTileCells::DrawRow(painter, cellAt(FirstCol), pitch, tiles, row * 10, 10, FirstCol,
                                                        LastCol, look, images));
                    }
                    cells.setDevicePixelRatio(1);
                    rows.setDevicePixelRatio(1);
                    for (int col = 0; col < 10; ++col) {
                        const QRect cell(cellAt(col).topLeft() * screen, cellAt(col).size() * screen);
                        EXPECT_EQ(rows.copy(cell), cells.copy(cell)) << "cell " << col;
                    }
                    // Nothing left of the first cell or right of the last.
                    EXPECT_EQ(rows.copy(0, 0, cellAt(FirstCol).left() * screen, rows.height()),
                              cells.copy(0, 0, cellAt(FirstCol).left() * screen, rows.height()));
                    EXPECT_EQ(rows.pixel(rows.width() - 1, 0), QColor(Qt::gray).rgb());
                }
            }
        }
    }
}

}  // namespace
