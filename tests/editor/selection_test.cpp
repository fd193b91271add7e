// Several tiles selected with Shift and Ctrl, as the attribute panel shows them and as its boxes change them.
#include <QLabel>
#include <QTest>
#include <functional>
#include <ostream>

#include "editing.h"

namespace {

// Bytes with bits 2 to 7 in use too, so that a change of one flag shows whether it kept them.
std::uint8_t Busy(int i) { return std::uint8_t((i * 37) & 0xFC) | std::uint8_t(i % 4); }

// The panel: its label and the visible page's boxes.
struct TShown {
    std::string TileNo;
    Qt::CheckState Bit0, Bit1;
    bool operator==(const TShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TShown& s) {
    return out << "{" << s.TileNo << ", " << int(s.Bit0) << ", " << int(s.Bit1) << "}";
}

class SelectionTest : public EditingTest {
public:
    TShown Shown() const { return {TileNo(), Bit0()->checkState(), Bit1()->checkState()}; }
};

constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Partly = Qt::PartiallyChecked;
constexpr auto On = Qt::Checked;
constexpr auto Off = Qt::Unchecked;

TEST_F(SelectionTest, ShiftSelectsARangeByClickAndByKeys) {
    OpenArchive("a.TIA", 3);  // tile i holds i mod 4
    Click(2);
    Click(5, Shift);
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(Shown(), (TShown{"編號: 2 - 5", Partly, Partly}));

    Key(Qt::Key_Down, Shift);
    EXPECT_EQ(Current(), 15);
    EXPECT_EQ(Shown(), (TShown{"編號: 2 - 15", Partly, Partly}));
    Key(Qt::Key_Up, Shift);
    Key(Qt::Key_Left, Shift);
    EXPECT_EQ(Shown(), (TShown{"編號: 2 - 4", Partly, Partly}));
    Key(Qt::Key_Left, Shift);
    Key(Qt::Key_Left, Shift);
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{2}));
    EXPECT_EQ(Shown(), (TShown{"編號: 2", Off, On}));
    EXPECT_FALSE(Bit0()->isTristate());

    // A plain key goes back to one tile, with its own flags.
    Key(Qt::Key_Right, Shift);
    Key(Qt::Key_Right, Shift);
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{5}));
    EXPECT_EQ(Shown(), (TShown{"編號: 5", On, Off}));
    EXPECT_FALSE(Form.Modified());
}

TEST_F(SelectionTest, CtrlAddsAndTakesOutTiles) {
    OpenArchive("a.TIA", 3);
    Click(2);
    Click(5, Ctrl);
    Click(11, Ctrl);
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{2, 5, 11}));
    EXPECT_EQ(Shown(), (TShown{"編號: 已選取 3 張圖片", Partly, Partly}));
    Click(2, Ctrl);
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{5, 11}));
    EXPECT_EQ(Shown(), (TShown{"編號: 已選取 2 張圖片", On, Partly}));
    // Taking out the current tile hands the current cell to the other one, shown alone.
    Click(11, Ctrl);
    EXPECT_EQ(Current(), 5);
    EXPECT_EQ(Shown(), (TShown{"編號: 5", On, Off}));
}

// Each box shows checked when every selected tile has its bit, unchecked when none, partly otherwise.
TEST_F(SelectionTest, BoxesShowCheckedUncheckedOrPartlyChecked) {
    struct TCase {
        std::vector<int> Tiles;
        TShown Expected;
    };
    const TCase cases[] = {
        {{1, 3}, {"編號: 已選取 2 張圖片", On, Partly}}, {{4, 8}, {"編號: 已選取 2 張圖片", Off, Off}},
        {{3, 7, 11}, {"編號: 已選取 3 張圖片", On, On}}, {{2, 6}, {"編號: 已選取 2 張圖片", Off, On}},
        {{0, 1, 2, 3}, {"編號: 0 - 3", Partly, Partly}}, {{20, 21}, {"編號: 20 - 21", Partly, Off}},
    };
    OpenArchive("a.TIA", 3);
    for (const TCase& c : cases) {
        Click(c.Tiles.front());
        for (std::size_t i = 1; i < c.Tiles.size(); ++i) Click(c.Tiles[i], Ctrl);
        EXPECT_EQ(Grid().Selection(), c.Tiles);
        EXPECT_EQ(Shown(), c.Expected) << c.Tiles.front();
    }
}

// A tick on several tiles sets that one bit on each of them at once, and a clear clears it; by mouse and
// by Space on the box.
TEST_F(SelectionTest, OneTickChangesOneBitOnEverySelectedTile) {
    OpenArchive("a.TIA", 3, Busy);
    std::vector<int> expected = Attrs();
    Click(4);
    Click(13, Shift);
    // Leaving tile 4 while it was selected alone rebuilt its byte from the two boxes, as ever.
    expected[4] &= 3;
    ASSERT_EQ(Attrs(), expected);

    ClickBox(Bit0());  // partly checked: a click checks it
    for (int n = 4; n <= 13; ++n) expected[std::size_t(n)] |= 1;
    EXPECT_EQ(Attrs(), expected);
    EXPECT_EQ(Shown(), (TShown{"編號: 4 - 13", On, Partly}));

    Bit1()->setFocus();
    QTest::keyClick(Bit1(), Qt::Key_Space);
    for (int n = 4; n <= 13; ++n) expected[std::size_t(n)] |= 2;
    EXPECT_EQ(Attrs(), expected);
    EXPECT_EQ(Shown(), (TShown{"編號: 4 - 13", On, On}));

    ClickBox(Bit0());
    for (int n = 4; n <= 13; ++n) expected[std::size_t(n)] &= ~1;
    EXPECT_EQ(Attrs(), expected);
    EXPECT_EQ(Shown(), (TShown{"編號: 4 - 13", Off, On}));
    EXPECT_TRUE(Form.Modified());

    // Leaving the tiles writes nothing more back.
    Click(20);
    EXPECT_EQ(Attrs(), expected);
    EXPECT_EQ(Shown(), (TShown{"編號: 20", Off, Off}));
}

// With the boxes partly checked, a write-back on leaving would clear both bits of the current tile.
TEST_F(SelectionTest, LeavingSeveralTilesWritesNothingBack) {
    OpenArchive("a.TIA", 3);
    const std::vector<int> before = Attrs();
    const std::function<void(SelectionTest&)> leaves[] = {
        [](SelectionTest& t) { t.Click(25); },
        [](SelectionTest& t) { t.Key(Qt::Key_Down); },
        [](SelectionTest& t) { t.Click(25, Ctrl); },
        [](SelectionTest& t) { t.Click(0, Shift); },
    };
    for (const auto& leave : leaves) {
        Click(7);
        Click(1, Shift);
        ASSERT_EQ(Shown(), (TShown{"編號: 1 - 7", Partly, Partly}));
        leave(*this);
        EXPECT_EQ(Attrs(), before);
    }
    EXPECT_FALSE(Form.Modified());
}

// Cells past the last tile never join the selection, whichever way they are reached.
TEST_F(SelectionTest, BlackCellsAreNeverSelected) {
    OpenArchive(
        "a.TIA", 3, [](int) { return std::uint8_t(0); }, 25);
    Click(22);
    Click(23, Shift);
    Click(40, Shift);
    Click(35, Ctrl);
    Key(Qt::Key_Down, Shift);
    Key(Qt::Key_End, Shift);  // the row's end is past the tiles
    Key(Qt::Key_End, Shift | Ctrl);
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{22, 23}));
    Key(Qt::Key_Right, Shift);  // tile 24 is the last one
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{22, 23, 24}));
    EXPECT_EQ(TileNo(), "編號: 22 - 24");
}

// After an import, marks give way to the current tile alone; the new set's flags show.
TEST_F(SelectionTest, ImportLeavesTheCurrentTileAlone) {
    OpenArchive("a.TIA", 3);
    Click(3);
    Click(6, Shift);
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 3);
    Import(sheet);
    EXPECT_EQ(Grid().Selection(), std::vector<int>{6});
    EXPECT_EQ(Shown(), (TShown{"編號: 6", Off, On}));
}

// A sheet with more rows makes the refresh itself drop the marks; the panel still follows the current tile.
TEST_F(SelectionTest, ImportOfALongerSheetLeavesTheCurrentTileAlone) {
    OpenArchive("a.TIA", 3);
    Click(2);
    Click(5, Ctrl);
    Click(11, Ctrl);
    const QString sheet = Path("long.bmp");
    WriteSheetRows(sheet, 25);
    Import(sheet);
    EXPECT_EQ(Grid().Selection(), std::vector<int>{11});
    EXPECT_EQ(Shown(), (TShown{"編號: 11", On, On}));
}

}  // namespace
