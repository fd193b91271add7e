// The preview grid and the attribute panel, driven by mouse clicks, keys and the wheel as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "drawgrid.h"
#include "fixtures.h"
#include "kinddlg.h"
#include "paths.h"

namespace {
const char* const NoTile = "編號:";

// What the attribute panel shows: the label and all four boxes, both pages.
struct TPanel {
    std::string TileNo;
    bool CanPass = false, Target = false, CanMove = false, Source = false;
    bool operator==(const TPanel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TPanel& p) {
    return out << "{" << p.TileNo << " pass " << p.CanPass << " target " << p.Target << " move " << p.CanMove
               << " source " << p.Source << "}";
}

// The label for tile n with the terrain boxes (or, for an item set, the item boxes) of attribute byte attr.
TPanel Shows(int n, bool terrain, int attr) {
    TPanel panel{"編號: " + std::to_string(n)};
    (terrain ? panel.CanPass : panel.CanMove) = attr & 1;
    (terrain ? panel.Target : panel.Source) = attr & 2;
    return panel;
}

// The attribute bytes of a saved archive, read back through the tile set.
template <class TileClass>
std::vector<int> SavedAttrs(const QString& path) {
    TileClass tiles;
    tiles.LoadFromFile(FilePath(path));
    std::vector<int> attrs;
    for (int i = 0; i < tiles.Count(); ++i) attrs.push_back(tiles.GetAttr(i));
    return attrs;
}

// A sheet whose every pixel differs from its neighbours, so a shifted or wrong block shows. 8-bit sheets
// get a colour table of their own; the colour each pixel must show comes back through PatternColor.
int PatternIndex(int x, int y) { return (x * 7 + y * 3 + x / TileSize * 50) & 255; }

TColor PatternColor(int bitCount, int x, int y) {
    if (bitCount == 8) {
        const int index = PatternIndex(x, y);
        return RGB(std::uint8_t(index), std::uint8_t(255 - index), std::uint8_t(index * 37));
    }
    return RGB(std::uint8_t(x * 5 + y), std::uint8_t(y * 3), std::uint8_t(x ^ y));
}

void WritePatternSheet(const QString& path, int rows, int bitCount) {
    TBitmap sheet(SheetWidth, rows * TileSize, bitCount);
    TBitmapImage& image = sheet.MutableImage();
    if (bitCount == 8) {
        image.Colors.resize(256);
        for (int i = 0; i < 256; ++i)
            image.Colors[std::size_t(i)] = {std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i), 0};
    }
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            if (bitCount == 8)
                image.SetPixelValue(x, y, std::uint32_t(PatternIndex(x, y)));
            else
                image.SetPixel(x, y, PatternColor(bitCount, x, y));
        }
    sheet.SaveToFile(FilePath(path));
}

// The window shown, with helpers that act as the user; public, so that tables of actions can use them.
class GridTest : public ::testing::Test {
public:
    void SetUp() override {
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }

    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
    TDrawGrid& Grid() const { return *Form.grdPreview; }
    QWidget* View() const { return Form.grdPreview->viewport(); }
    int Current() const { return Grid().Col() + Grid().Row() * 10; }
    int Attr(int n) const { return Form.Tiles().GetAttr(n); }
    std::vector<int> Attrs() const {
        std::vector<int> attrs;
        for (int i = 0; i < Form.Tiles().Count(); ++i) attrs.push_back(Attr(i));
        return attrs;
    }

    TPanel Panel() const {
        return {Form.lblTileNo()->text().toStdString(), Form.cbxCanPass()->isChecked(), Form.cbxTarget()->isChecked(),
                Form.cbxCanMove()->isChecked(), Form.cbxSource()->isChecked()};
    }

    // A set changed by earlier steps is let go when asked.
    void LetChangesGo() {
        if (Form.Modified()) Form.Answer([](QDialog&) { return int(QMessageBox::Discard); });
    }

    void Open(const QString& path) {
        LetChangesGo();
        Form.Answer(ChooseFile(path));
        Form.mnuOpen->trigger();
        ASSERT_TRUE(Errors.Texts.empty()) << Errors.Texts.front();
    }

    void Import(const QString& sheet) {
        Form.Answer(ChooseFile(sheet));
        Form.mnuImport->trigger();
        ASSERT_TRUE(Errors.Texts.empty()) << Errors.Texts.front();
    }

    // Scrolls a row into view, as the scroll bar would, without touching the current cell.
    void ShowRow(int row) {
        QScrollBar* bar = Grid().verticalScrollBar();
        const int visible = View()->height() / (TileSize + 1);
        if (row < bar->value() || row >= bar->value() + visible) bar->setValue(row);
    }

    void ClickCell(int col, int row) {
        ShowRow(row);
        const QRect cell = Grid().CellRect(col, row);
        ASSERT_TRUE(View()->rect().contains(cell)) << "cell " << col << "," << row << " is not in view";
        QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    void ClickTile(int n) { ClickCell(n % 10, n / 10); }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&Grid(), key, modifiers);
    }

    void Wheel(int delta) {
        const QPoint at = Grid().CellRect(Grid().Col(), Grid().Row()).center();
        QWheelEvent event(at, View()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &event);
    }

    // Ticks or clears a box by clicking its square, which works only while its page is shown.
    void ClickBox(QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2));
    }
    void SetBox(QCheckBox* box, bool ticked) {
        if (box->isChecked() != ticked) ClickBox(box);
        ASSERT_EQ(box->isChecked(), ticked) << box->objectName().toStdString();
    }

    // Grabs the grid row by row and compares every cell with its tile in the sheet (tile n at pixel x, y
    // has colour tileColour(n, x, y)), or with black past count.
    void ExpectGridShows(int count, const std::function<TColor(int, int, int)>& tileColour) {
        for (int row = 0; row < Grid().RowCount(); ++row) {
            ShowRow(row);
            const QImage shot = View()->grab().toImage();
            for (int col = 0; col < Grid().ColCount(); ++col) {
                const int n = col + row * 10;
                const QRect cell = Grid().CellRect(col, row);
                ASSERT_TRUE(shot.rect().contains(cell)) << "cell " << n;
                // The focus mark dots the current cell's edge.
                const bool marked = Grid().hasFocus() && col == Grid().Col() && row == Grid().Row();
                const QRect compared = marked ? cell.adjusted(1, 1, -1, -1) : cell;
                int wrong = 0;
                std::string first;
                for (int y = compared.top(); y <= compared.bottom(); ++y)
                    for (int x = compared.left(); x <= compared.right(); ++x) {
                        const TColor want = n < count ? tileColour(n, x - cell.left(), y - cell.top()) : clBlack;
                        const QRgb got = shot.pixel(x, y);
                        if (RGB(std::uint8_t(qRed(got)), std::uint8_t(qGreen(got)), std::uint8_t(qBlue(got))) == want)
                            continue;
                        if (wrong++ == 0)
                            first = "at " + std::to_string(x - cell.left()) + "," + std::to_string(y - cell.top());
                    }
                EXPECT_EQ(wrong, 0) << "cell " << n << (n < count ? " (tile)" : " (black)") << ", first " << first;
            }
        }
    }

    QTemporaryDir Dir;
    TErrorBoxCapture Errors;
    TScriptedMainForm Form;
};

TEST_F(GridTest, StartUpShowsBlackCellsAndRefusesEveryCell) {
    ExpectGridShows(0, nullptr);
    // Right of the ten columns the grid shows its own colour.
    ASSERT_GT(View()->width(), 10 * (TileSize + 1) + 2);
    EXPECT_EQ(View()->grab().toImage().pixel(10 * (TileSize + 1) + 1, 5), qRgb(240, 240, 240));

    for (int n = 0; n < 100; ++n) ClickTile(n);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_PageDown);
    Wheel(-120);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(Panel(), TPanel{NoTile});
    EXPECT_TRUE(Errors.Texts.empty());
}

// Cells show their tile's pixels straight from the sheet, whatever its depth; cells past the tiles are black.
TEST_F(GridTest, CellsShowTheirTilesPixels) {
    struct TSheetCase {
        int BitCount, Rows;
    };
    for (const TSheetCase c : {TSheetCase{8, 3}, TSheetCase{24, 12}}) {
        SCOPED_TRACE(c.BitCount);
        const QString sheet = Path("pattern.bmp");
        WritePatternSheet(sheet, c.Rows, c.BitCount);
        // Into an empty set: an import over tiles marks the ones it changed.
        Form.NewTiles(TerrainKind);
        Import(sheet);
        ASSERT_EQ(Form.Tiles().Bitmap().BitCount(), c.BitCount);
        ClickTile(12);
        ASSERT_EQ(Current(), 12);
        ExpectGridShows(c.Rows * 10, [&](int n, int x, int y) {
            return PatternColor(c.BitCount, TTiles::TileX(n) + x, TTiles::TileY(n) + y);
        });
    }
}

TEST_F(GridTest, ClickingATileShowsItsNumber) {
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 3);
    Import(sheet);
    struct TClick {
        int Col, Row, Tile;
    };
    for (const TClick c : {TClick{2, 1, 12}, TClick{0, 0, 0}, TClick{9, 2, 29}, TClick{2, 1, 12}}) {
        ClickCell(c.Col, c.Row);
        EXPECT_EQ(Current(), c.Tile);
        EXPECT_EQ(Form.lblTileNo()->text().toStdString(), "編號: " + std::to_string(c.Tile));
    }
}

// A click on a partly shown row selects its tile and scrolls it fully into view, as the keys do; a click
// on a whole row scrolls nothing.
TEST_F(GridTest, ClickedCellComesFullyIntoView) {
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 12);
    Import(sheet);
    ASSERT_EQ(Grid().TopRow(), 0);
    const int fullRows = View()->height() / (TileSize + 1);
    const QRect cut = Grid().CellRect(4, fullRows);
    ASSERT_TRUE(View()->rect().intersects(cut) && !View()->rect().contains(cut)) << "no partly shown row";
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(cut.center().x(), View()->height() - 2));
    EXPECT_EQ(Current(), fullRows * 10 + 4);
    EXPECT_TRUE(View()->rect().contains(Grid().CellRect(4, fullRows)));
    const int top = Grid().TopRow();
    EXPECT_EQ(top, 1);
    ClickCell(2, top);
    EXPECT_EQ(Current(), top * 10 + 2);
    EXPECT_EQ(Grid().TopRow(), top);
}

// A click past the tiles is refused but still commits the boxes into the selected tile.
TEST_F(GridTest, ClickPastTheTilesKeepsTheSelectionAndCommitsTheBoxes) {
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 3);
    Import(sheet);
    ClickTile(5);
    ASSERT_EQ(Attr(5), 0);
    for (const int target : {35, 30, 99}) {
        SCOPED_TRACE(target);
        SetBox(Form.cbxCanPass(), !Form.cbxCanPass()->isChecked());
        const int expected = Form.cbxCanPass()->isChecked() ? 1 : 0;
        ClickTile(target);
        EXPECT_EQ(Current(), 5);
        EXPECT_EQ(Panel(), Shows(5, true, expected));
        EXPECT_EQ(Attr(5), expected);
    }
}

// The visible page's two boxes mirror bits 0 and 1; leaving the tile rebuilds its whole byte from them.
TEST_F(GridTest, LeavingATileRebuildsItsByteFromTheBoxes) {
    const std::vector<int> bytes = {0, 1, 2, 3, 6, 4, 255, 0xFD};
    for (const bool terrain : {true, false}) {
        SCOPED_TRACE(terrain ? "terrain" : "items");
        const QString archive = Path(terrain ? "terrain.TIA" : "items.TIA");
        const TAttrOf attr = [&](int i) { return std::uint8_t(i < int(bytes.size()) ? bytes[std::size_t(i)] : 0); };
        if (terrain)
            WriteArchive<TTerrTiles>(archive, 1, -1, attr);
        else
            WriteArchive<TItemTiles>(archive, 1, -1, attr);
        Open(archive);
        ASSERT_EQ(Form.nbkTileAttr()->currentIndex(), terrain ? 0 : 1);
        for (int n = 0; n < int(bytes.size()); ++n) {
            ClickTile(n);
            EXPECT_EQ(Panel(), Shows(n, terrain, bytes[std::size_t(n)])) << "byte " << bytes[std::size_t(n)];
        }
        ClickTile(9);
        for (int n = 0; n < int(bytes.size()); ++n) EXPECT_EQ(Attr(n), bytes[std::size_t(n)] & 3) << "tile " << n;
    }
}

// Every box of each page, ticked or cleared by the user, lands in its bit.
TEST_F(GridTest, TickedBoxesLandInTheirBits) {
    for (const bool terrain : {true, false}) {
        const QString archive = Path("a.TIA");
        if (terrain)
            WriteArchive<TTerrTiles>(archive, 1);
        else
            WriteArchive<TItemTiles>(archive, 1);
        Open(archive);
        QCheckBox* bit0 = terrain ? Form.cbxCanPass() : Form.cbxCanMove();
        QCheckBox* bit1 = terrain ? Form.cbxTarget() : Form.cbxSource();
        for (int target = 0; target < 4; ++target) {
            SCOPED_TRACE(std::string(terrain ? "terrain " : "items ") + std::to_string(target));
            // Tile k holds k mod 4: start from the opposite flags so that every box is clicked.
            const int n = target ^ 3;
            ClickTile(n);
            SetBox(bit0, target & 1);
            SetBox(bit1, target & 2);
            EXPECT_EQ(Attr(n), n) << "nothing is written before the next selection";
            ClickTile(9);
            EXPECT_EQ(Attr(n), target);
        }
    }
}

// Ticks that no selection has committed yet go into the file: Save and Save As first write the boxes
// into the current tile, by the rule of leaving it (bits 2 to 7 cleared).
TEST_F(GridTest, SaveAndSaveAsWriteTheTicksNoSelectionCommitted) {
    const QString archive = Path("a.TIA");
    const TAttrOf attr = [](int i) { return std::uint8_t(i == 4 ? 0xFC : i % 4); };
    WriteArchive<TTerrTiles>(archive, 3, -1, attr);
    Open(archive);
    const QString copy = Path("copy.TIA");
    for (QAction* command : {Form.mnuSave, Form.mnuSaveAs}) {
        SCOPED_TRACE(command->objectName().toStdString());
        ClickTile(4);
        ASSERT_EQ(Current(), 4);
        SetBox(Form.cbxTarget(), command == Form.mnuSave);
        SetBox(Form.cbxCanPass(), command == Form.mnuSaveAs);
        if (command == Form.mnuSaveAs) Form.Answer(ChooseFile(copy));
        command->trigger();
        std::vector<int> expected;
        for (int i = 0; i < 30; ++i) expected.push_back(i % 4);
        expected[4] = command == Form.mnuSave ? 2 : 1;
        EXPECT_EQ(SavedAttrs<TTerrTiles>(Form.FileName()), expected);
        EXPECT_EQ(Attrs(), expected);
    }
    EXPECT_EQ(Form.FileName(), copy);

    // A current cell without a tile commits nothing.
    ClickTile(15);
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 1);
    Import(sheet);
    ASSERT_EQ(Current(), 15);
    ASSERT_EQ(Panel(), TPanel{NoTile});
    SetBox(Form.cbxCanPass(), true);
    Form.mnuSave->trigger();
    EXPECT_EQ(SavedAttrs<TTerrTiles>(copy), (std::vector<int>{0, 1, 2, 3, 1, 1, 2, 3, 0, 1}));
    EXPECT_EQ(Form.Shown,
              QStringList({QStringLiteral("dlgOpen"), QStringLiteral("dlgSave"), QStringLiteral("dlgOpenPicture")}));
    EXPECT_TRUE(Errors.Texts.empty());
}

// From tile 24 of 25: moves onto a cell without a tile are refused, the rest accepted; every request
// commits the boxes.
TEST_F(GridTest, KeyboardMovesPastTheLastTileAreRefused) {
    struct TMove {
        const char* Name;
        std::function<void(GridTest&)> Act;
        int Expected;
    };
    const TMove moves[] = {
        {"right", [](GridTest& t) { t.Key(Qt::Key_Right); }, 24},
        {"down", [](GridTest& t) { t.Key(Qt::Key_Down); }, 24},
        {"end", [](GridTest& t) { t.Key(Qt::Key_End); }, 24},
        {"ctrl+end", [](GridTest& t) { t.Key(Qt::Key_End, Qt::ControlModifier); }, 24},
        {"page down", [](GridTest& t) { t.Key(Qt::Key_PageDown); }, 24},
        {"left", [](GridTest& t) { t.Key(Qt::Key_Left); }, 23},
        {"up", [](GridTest& t) { t.Key(Qt::Key_Up); }, 14},
        {"home", [](GridTest& t) { t.Key(Qt::Key_Home); }, 20},
    };
    const QString archive = Path("a.TIA");
    WriteArchive<TTerrTiles>(archive, 3, 25, [](int) { return std::uint8_t(0); });
    Open(archive);
    for (const TMove& move : moves) {
        SCOPED_TRACE(move.Name);
        ClickTile(24);
        ASSERT_EQ(Current(), 24);
        ClickBox(Form.cbxCanPass());
        const int committed = Form.cbxCanPass()->isChecked() ? 1 : 0;
        move.Act(*this);
        EXPECT_EQ(Current(), move.Expected);
        EXPECT_EQ(Form.lblTileNo()->text().toStdString(), "編號: " + std::to_string(move.Expected));
        EXPECT_EQ(Attr(24), committed);
    }
    EXPECT_TRUE(Errors.Texts.empty());
}

// The wheel scrolls the view: it asks for no tile, so the current one, its panel and an unsaved tick
// stay as they are.
TEST_F(GridTest, TheWheelScrollsAndLeavesTheTileAlone) {
    const QString archive = Path("a.TIA");
    WriteArchive<TTerrTiles>(archive, 3, 25, [](int) { return std::uint8_t(0); });
    Open(archive);
    ClickTile(14);
    ClickBox(Form.cbxCanPass());
    const int top = Grid().TopRow();
    Wheel(-120);
    EXPECT_GT(Grid().TopRow(), top);
    Wheel(120);
    EXPECT_EQ(Grid().TopRow(), top);
    EXPECT_EQ(Current(), 14);
    EXPECT_EQ(Form.lblTileNo()->text().toStdString(), "編號: 14");
    EXPECT_TRUE(Form.cbxCanPass()->isChecked());
    EXPECT_EQ(Attr(14), 0);
    EXPECT_TRUE(Errors.Texts.empty());
}

class PanelTest;

// What the panel shows after New, Open and Import, and what the first selection afterwards commits.
struct TPanelCase {
    const char* Name;
    // Before the command: an archive of these rows (0: the start-up set) and kind, with this tile
    // selected and both boxes ticked but not committed.
    int Rows;
    bool Terrain;
    int Selected;
    std::function<void(PanelTest&)> Command;
    // The set after the command: its count, and how many of its first tiles hold their archive's
    // byte (i mod 4) while the rest hold 0; nothing of the old set's boxes may have reached it.
    int Count, Patterned;
    int Current;
    TPanel Expected;
    // The byte the first selection afterwards writes into the current tile; none: it keeps its own.
    std::optional<int> Committed;
};

void PrintTo(const TPanelCase& c, std::ostream* out) { *out << c.Name; }

class PanelTest : public GridTest, public ::testing::WithParamInterface<TPanelCase> {
public:
    // An archive of the given rows, bytes i mod 4.
    void OpenArchive(const char* name, int rows, bool terrain = true) {
        const QString path = Path(name);
        if (terrain)
            WriteArchive<TTerrTiles>(path, rows);
        else
            WriteArchive<TItemTiles>(path, rows);
        Open(path);
    }
    void ImportRows(int rows) {
        const QString sheet = Path("sheet.bmp");
        WriteSheetRows(sheet, rows);
        Import(sheet);
    }
    // Selects tile n and ticks both boxes of the shown page, without committing them.
    void SelectAndTick(int n) {
        ClickTile(n);
        ASSERT_EQ(Current(), n);
        const bool terrain = Form.nbkTileAttr()->currentIndex() == 0;
        SetBox(terrain ? Form.cbxCanPass() : Form.cbxCanMove(), true);
        SetBox(terrain ? Form.cbxTarget() : Form.cbxSource(), true);
    }
};

TEST_P(PanelTest, FirstSelectionAfterACommandCommitsWhatThePanelShows) {
    const TPanelCase& c = GetParam();
    if (c.Rows > 0) {
        OpenArchive("a.TIA", c.Rows, c.Terrain);
        SelectAndTick(c.Selected);
    }
    c.Command(*this);
    std::vector<int> archived(std::size_t(c.Count), 0);
    for (int i = 0; i < c.Patterned; ++i) archived[std::size_t(i)] = i % 4;
    EXPECT_EQ(Attrs(), archived);
    EXPECT_EQ(Current(), c.Current);
    EXPECT_EQ(Panel(), c.Expected);

    std::vector<int> expected = Attrs();
    if (c.Committed) expected[std::size_t(c.Current)] = *c.Committed;
    ClickTile(c.Current == 0 ? 1 : 0);
    EXPECT_EQ(Attrs(), expected);
}

const TPanelCase PanelCases[] = {
    {"OpenLoadsTheCurrentCellOfTheNewSet", 3, true, 6, [](PanelTest& t) { t.OpenArchive("b.TIA", 3, false); }, 30, 30,
     6, Shows(6, false, 2), std::nullopt},
    {"OpenWithTheCurrentCellPastTheTilesClears", 3, true, 25, [](PanelTest& t) { t.OpenArchive("b.TIA", 2); }, 20, 20,
     25, TPanel{NoTile}, std::nullopt},
    // The shorter grid moves the current cell to its last row, where the new set has no tile.
    {"OpenOfFewerRowsMovesTheCellAndClears", 26, true, 250, [](PanelTest& t) { t.OpenArchive("b.TIA", 3); }, 30, 30, 90,
     TPanel{NoTile}, std::nullopt},
    // Here the new last row has a tile: the grid takes it, and the panel shows the new set's byte.
    {"OpenOfFewerRowsMovesTheCellAndLoadsIt", 26, false, 255, [](PanelTest& t) { t.OpenArchive("b.TIA", 12); }, 120,
     120, 115, Shows(115, true, 3), std::nullopt},
    // The set and the boxes stay as a failed Open found them.
    {"FailedOpenKeepsThePanel", 3, true, 6,
     [](PanelTest& t) {
         const QString junk = t.Path("junk.TIA");
         WriteBytes(junk, std::vector<unsigned char>(40, 'x'));
         t.LetChangesGo();
         t.Form.Answer(ChooseFile(junk));
         t.Form.mnuOpen->trigger();
         EXPECT_EQ(t.Errors.Texts, std::vector<std::string>{"File signature not match."});
     },
     30, 30, 6, TPanel{"編號: 6", true, true}, 3},
    {"NewClears", 3, true, 6,
     [](PanelTest& t) {
         t.LetChangesGo();
         t.Form.Answer([](QDialog& dialog) {
             dynamic_cast<TTileKindDlg&>(dialog).rgpTileKind->SetItemIndex(1);
             return mrOk;
         });
         t.Form.mnuNew->trigger();
     },
     0, 0, 6, TPanel{NoTile}, std::nullopt},
    // The bytes stay by index, and so does the working copy in the boxes.
    {"ImportKeepsThePanel", 3, true, 6, [](PanelTest& t) { t.ImportRows(4); }, 40, 30, 6, TPanel{"編號: 6", true, true},
     3},
    {"ImportClearsWhenTheCellLosesItsTile", 3, true, 25, [](PanelTest& t) { t.ImportRows(2); }, 20, 20, 25,
     TPanel{NoTile}, std::nullopt},
    // A cell that gets a tile it did not have shows that tile, as after Open: boxes ticked while no tile
    // was current never reach it.
    {"ImportAtStartUpShowsTheNewTile", 0, true, 0,
     [](PanelTest& t) {
         t.SetBox(t.Form.cbxCanPass(), true);
         t.SetBox(t.Form.cbxTarget(), true);
         t.ImportRows(1);
     },
     10, 0, 0, Shows(0, true, 0), std::nullopt},
    {"ImportGivingTheCellATileShowsIt", 3, false, 25,
     [](PanelTest& t) {
         t.ImportRows(2);
         t.SetBox(t.Form.cbxSource(), true);
         t.ImportRows(4);
     },
     40, 20, 25, Shows(25, false, 0), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Commands, PanelTest, ::testing::ValuesIn(PanelCases),
                         [](const ::testing::TestParamInfo<TPanelCase>& info) { return info.param.Name; });

// A handler that throws during a mouse, key, wheel or paint event ends in the error box; the request
// counts as refused, and what the handler did before it threw stays done.
TEST_F(GridTest, HandlerExceptionsReachTheErrorBox) {
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 3);
    Import(sheet);
    ClickTile(3);
    const auto select = Grid().OnSelectCell;
    Grid().OnSelectCell = [&](int col, int row, bool& canSelect) {
        select(col, row, canSelect);
        throw Exception("Disk full");
    };
    const std::function<void()> requests[] = {[&] { ClickTile(7); }, [&] { Key(Qt::Key_Right); }};
    for (const auto& request : requests) {
        ClickBox(Form.cbxCanPass());
        const int committed = Form.cbxCanPass()->isChecked() ? 1 : 0;
        request();
        EXPECT_EQ(Current(), 3);
        EXPECT_EQ(Attr(3), committed);
    }
    EXPECT_EQ(Errors.Texts, std::vector<std::string>(2, "Disk full."));
    Grid().OnSelectCell = select;

    // Rows drawn at once, and cells drawn one by one.
    const auto drawCell = Grid().OnDrawCell;
    const auto drawRow = Grid().OnDrawRow;
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "rows" : "cells");
        Errors.Texts.clear();
        if (rows) {
            Grid().OnDrawRow = [](int, int, int, QPainter&, const QRect&, int) -> bool {
                throw Exception("Out of memory");
            };
        } else {
            Grid().OnDrawRow = nullptr;
            Grid().OnDrawCell = [](int, int, QPainter&, const QRect&) { throw Exception("Out of memory"); };
        }
        View()->repaint();
        Grid().OnDrawCell = drawCell;
        Grid().OnDrawRow = drawRow;
        // The grid reports a failed paint once the paint event is over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Errors.Texts.empty(); }, 2000));
        EXPECT_EQ(Errors.Texts, std::vector<std::string>{"Out of memory."});
    }
}
}  // namespace
