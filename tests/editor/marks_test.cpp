// The View menu's marks of the flags on the grid's cells, and the cells' tooltips.
#include <QAction>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include "editing.h"
#include "paths.h"
#include "settings.h"

namespace {

class MarksTest : public EditingTest {
public:
    QImage GridImage() const { return Grid().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QImage CellOf(const QImage& grid, const TDrawGrid& g, int n) {
        return grid.copy(g.CellRect(n % 10, n / 10));
    }
    QImage Cell(int n) const { return CellOf(GridImage(), Grid(), n); }
    void ToggleMarks() { Keys(QKeySequence(Qt::CTRL | Qt::Key_M)); }
};

// Where the marks sit in a cell, in the grid's pixels: bit 0 top left, bit 1 top right.
const QPoint Bit0Mark(7, 7);
const QPoint Bit1Mark(25, 7);

TEST_F(MarksTest, ViewMenuSitsBetweenEditAndHelpAndStartsOff) {
    const QList<QAction*> top = Form.menuBar()->actions();
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[2], Form.V1->menuAction());
    EXPECT_EQ(top[3], Form.H1->menuAction());
    EXPECT_EQ(Form.V1->title().toStdString(), "檢視(&V)");
    EXPECT_EQ(Form.V1->actions().first(), Form.mnuShowMarks);
    EXPECT_EQ(Form.mnuShowMarks->text().toStdString(), "顯示屬性標記(&M)");
    EXPECT_EQ(Form.mnuShowMarks->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_M)});
    EXPECT_TRUE(Form.mnuShowMarks->isCheckable());
    EXPECT_FALSE(Form.mnuShowMarks->isChecked());
}

// Marks only on flagged tiles, each flag its own; cells of tiles without flags, and empty cells, as before.
TEST_F(MarksTest, MarksShowEachFlagAndLeaveUnflaggedCellsAsTheyWere) {
    OpenArchive("a.TIA", 3);  // tile i holds i mod 4
    Click(29);
    Grid().clearFocus();
    const QImage off = GridImage();
    ToggleMarks();
    Grid().clearFocus();
    ASSERT_TRUE(Form.mnuShowMarks->isChecked());
    const QImage on = GridImage();
    for (int n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        const QImage before = CellOf(off, Grid(), n), after = CellOf(on, Grid(), n);
        const int flags = n < 30 ? n % 4 : 0;
        EXPECT_EQ(before == after, flags == 0);
        if (n >= 30) continue;
        // The tile shows between the marks, and a mark lies only where its flag is set.
        EXPECT_EQ(after.pixel(16, 20), before.pixel(16, 20));
        EXPECT_EQ(after.pixel(Bit0Mark) != before.pixel(Bit0Mark), (flags & 1) != 0);
        EXPECT_EQ(after.pixel(Bit1Mark) != before.pixel(Bit1Mark), (flags & 2) != 0);
    }
    // Each flag its own colour.
    EXPECT_NE(CellOf(on, Grid(), 3).pixel(Bit0Mark), CellOf(on, Grid(), 3).pixel(Bit1Mark));
    ToggleMarks();
    Grid().clearFocus();
    EXPECT_EQ(GridImage(), off);
}

// A mark is outlined light and dark, so it shows on a black tile as on a white one.
TEST_F(MarksTest, MarksAreOutlinedOnDarkAndLightTiles) {
    for (const TColor colour : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
        TBitmap sheet(SheetWidth, TileSize, 24);
        for (int y = 0; y < TileSize; ++y)
            for (int x = 0; x < SheetWidth; ++x) sheet.MutableImage().SetPixel(x, y, colour);
        const QString path = Path("plain.bmp");
        sheet.SaveToFile(FilePath(path));
        TTerrTiles tiles;
        tiles.ImportBitmap(FilePath(path));
        tiles.SetAttr(0, 3);
        tiles.SaveToFile(FilePath(Path("plain.TIA")));
        Form.Answer(ChooseFile(Path("plain.TIA")));
        Form.mnuOpen->trigger();
        if (!Form.mnuShowMarks->isChecked()) ToggleMarks();
        Click(9);
        const QImage cell = Cell(0);
        // Along the mark's row: both a pixel far from the tile's colour and the mark's own colour.
        bool light = false, dark = false;
        for (int x = 0; x < 32; ++x) {
            const QColor c = cell.pixelColor(x, Bit0Mark.y());
            light = light || c.lightness() > 200;
            dark = dark || c.lightness() < 60;
        }
        EXPECT_TRUE(colour == RGB(0, 0, 0) ? light : dark) << "tile colour " << colour;
    }
}

// At a device pixel ratio of 2 the marks land at the same places of the cell, twice as fine.
TEST_F(MarksTest, MarksScaleWithTheScreen) {
    OpenArchive("a.TIA", 1);
    ToggleMarks();
    const QRect rect(0, 0, 32, 32);
    const auto draw = [&](int n, qreal ratio) {
        QImage image(int(32 * ratio), int(32 * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::gray);
        QPainter painter(&image);
        Form.grdPreviewDrawCell(&Grid(), n % 10, n / 10, painter, rect);
        return image;
    };
    for (const int n : {0, 1, 2, 3}) {
        SCOPED_TRACE(n);
        const QImage one = draw(n, 1), two = draw(n, 2);
        EXPECT_EQ(two.pixel(Bit0Mark * 2), one.pixel(Bit0Mark));
        EXPECT_EQ(two.pixel(Bit1Mark * 2), one.pixel(Bit1Mark));
        EXPECT_EQ(two.pixel(32, 40), one.pixel(16, 20));
        if (n == 0) {
            QImage flat = two;
            flat.setDevicePixelRatio(1);
            EXPECT_EQ(flat, one.scaled(64, 64)) << "a tile without flags is drawn as without marks";
        }
    }
}

// The marks follow every change at once: a tick not yet written back, a change of several tiles, undo,
// redo, import and open.
TEST_F(MarksTest, MarksFollowEveryChange) {
    const QString archive = OpenArchive("a.TIA", 2, [](int) { return std::uint8_t(0); });
    ToggleMarks();
    // Each tile is of one colour: a mark is where the corner differs from the middle.
    const auto bit0Shown = [&](int n) {
        const QImage cell = Cell(n);
        return cell.pixel(Bit0Mark) != cell.pixel(16, 20);
    };
    // Every tile's cell as the set holds it.
    const auto expectAsTheSet = [&](const char* after) {
        for (int n = 0; n < Form.Tiles().Count(); ++n)
            EXPECT_EQ(bit0Shown(n), (Form.Tiles().GetAttr(n) & 1) != 0) << after << ", tile " << n;
    };
    Click(4);
    ClickBox(Bit0());
    EXPECT_TRUE(bit0Shown(4)) << "the tick";
    Click(10);
    Click(12, Qt::ShiftModifier);
    ClickBox(Bit0());
    EXPECT_TRUE(bit0Shown(11));
    expectAsTheSet("several tiles");
    Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_FALSE(bit0Shown(11));
    expectAsTheSet("undo");
    Keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_TRUE(bit0Shown(11));
    expectAsTheSet("redo");
    const QString sheet = Path("sheet.bmp");
    WriteSheet(sheet, SheetWidth, TileSize);
    Import(sheet);
    ASSERT_EQ(Form.Tiles().Count(), 10);
    expectAsTheSet("import");
    EXPECT_EQ(Cell(11).pixel(Bit0Mark), qRgb(0, 0, 0)) << "import: tile 11 is gone";
    Form.Answer(AnswerQuestion(QMessageBox::Discard));
    Form.Answer(ChooseFile(archive));
    Form.mnuOpen->trigger();
    EXPECT_FALSE(bit0Shown(4));
    expectAsTheSet("open");
}

// The choice is kept across runs, in the settings named after the desktop files.
TEST_F(MarksTest, ChoiceIsRemembered) {
    ToggleMarks();
    EXPECT_TRUE(EditorSettings()->value(QStringLiteral("View/ShowMarks")).toBool());
    EXPECT_EQ(EditorSettings()->organizationName().toStdString(), "org.example.korrabin");
    EXPECT_EQ(EditorSettings()->applicationName().toStdString(), "Mosvane");
    {
        TMainForm next;
        EXPECT_TRUE(next.mnuShowMarks->isChecked());
    }
    ToggleMarks();
    TMainForm last;
    EXPECT_FALSE(last.mnuShowMarks->isChecked());
}

// The tooltip names the tile and its flags as the user sees them, marks on or off; an empty cell has none.
TEST_F(MarksTest, TooltipNamesTheTileAndItsFlags) {
    OpenArchive("a.TIA", 2, [](int i) { return std::uint8_t(i == 12 ? 3 : i == 13 ? 0xFC : i % 4); });
    const auto hint = [&](int n) {
        QToolTip::hideText();
        const QPoint at = Grid().CellRect(n % 10, n / 10).center();
        QHelpEvent event(QEvent::ToolTip, at, Grid().viewport()->mapToGlobal(at));
        QApplication::sendEvent(Grid().viewport(), &event);
        return QToolTip::text().toStdString();
    };
    for (const bool marks : {false, true}) {
        SCOPED_TRACE(marks);
        EXPECT_EQ(hint(12), "編號 12: 可以通過、它是堆放箱子的目的點");
        EXPECT_EQ(hint(13), "編號 13");
        EXPECT_EQ(hint(1), "編號 1: 可以通過");
        EXPECT_EQ(hint(2), "編號 2: 它是堆放箱子的目的點");
        EXPECT_TRUE(Form.grdPreviewCellHint(5, 2).isEmpty()) << "a cell without a tile";
        ToggleMarks();
    }
    // A tick shows before it is written back.
    Click(13);
    ClickBox(Bit1());
    EXPECT_EQ(hint(13), "編號 13: 它是堆放箱子的目的點");
}

}  // namespace
