// The Edit menu's selections of all tiles, of the tiles with a flag and of those with none: made as Shift
// and Ctrl make them, shown by the panel, changed by its boxes.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include "editing.h"

namespace {

class SelectByFlagTest : public EditingTest {
public:
    // The note shown over the panel's label, if any.
    static std::string Note() { return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string(); }
    std::vector<int> Tiles(const std::function<bool(int)>& test) const {
        std::vector<int> tiles;
        for (int n = 0; n < Form.Tiles().Count(); ++n)
            if (test(n)) tiles.push_back(n);
        return tiles;
    }
};

TEST_F(SelectByFlagTest, ItemsFollowUndoAndRedoWithTheirKeysAndTheKindsCaptions) {
    const QList<QAction*> items = Form.E1->actions();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items.mid(0, 2), (QList<QAction*>{Form.mnuUndo, Form.mnuRedo}));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items.mid(3, 4),
              (QList<QAction*>{Form.mnuSelectAll, Form.mnuSelectFlag[0], Form.mnuSelectFlag[1], Form.mnuSelectNoFlag}));
    // Then the flag toggles and Go to tile, each after a separator.
    EXPECT_TRUE(items[7]->isSeparator());
    EXPECT_EQ(items.mid(8, 2), (QList<QAction*>{Form.mnuToggleFlag[0], Form.mnuToggleFlag[1]}));
    EXPECT_TRUE(items[10]->isSeparator());
    EXPECT_EQ(items[11], Form.mnuGoToTile);
    const std::pair<QAction*, QKeySequence> keys[] = {{Form.mnuSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A)},
                                                      {Form.mnuSelectFlag[0], QKeySequence(Qt::CTRL | Qt::Key_1)},
                                                      {Form.mnuSelectFlag[1], QKeySequence(Qt::CTRL | Qt::Key_2)},
                                                      {Form.mnuSelectNoFlag, QKeySequence(Qt::CTRL | Qt::Key_0)}};
    for (const auto& [item, key] : keys) EXPECT_EQ(item->shortcuts(), QList<QKeySequence>{key});
    EXPECT_EQ(Form.mnuSelectAll->text().toStdString(), "全選(&A)");
    EXPECT_EQ(Form.mnuSelectNoFlag->text().toStdString(), "選取沒有屬性的圖片");
    EXPECT_EQ(Form.mnuSelectFlag[0]->text().toStdString(), "選取「可以通過」的圖片");
    EXPECT_EQ(Form.mnuSelectFlag[1]->text().toStdString(), "選取「它是堆放箱子的目的點」的圖片");

    const QString items2 = Path("items.TIA");
    WriteArchive<TItemTiles>(items2, 1);
    Form.Answer(ChooseFile(items2));
    Form.mnuOpen->trigger();
    EXPECT_EQ(Form.mnuSelectFlag[0]->text().toStdString(), "選取「可以推動」的圖片");
    EXPECT_EQ(Form.mnuSelectFlag[1]->text().toStdString(), "選取「它是用來堆放的箱子」的圖片");
}

// Each key selects its tiles (bits 2 to 7 play no part); the panel counts them and shows their flags.
TEST_F(SelectByFlagTest, KeysSelectTheirTilesAndThePanelShowsThem) {
    // Tile i holds i mod 4 with some of bits 2 to 7 set.
    OpenArchive("a.TIA", 3, [](int i) { return std::uint8_t(((i * 37) & 0xFC) | (i % 4)); });
    struct TCase {
        QKeySequence Key;
        std::function<bool(int)> Test;
        std::string TileNo;
        Qt::CheckState Bit0, Bit1;
    };
    const TCase cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_A), [](int) { return true; }, "編號: 0 - 29", Qt::PartiallyChecked,
         Qt::PartiallyChecked},
        {QKeySequence(Qt::CTRL | Qt::Key_1), [](int i) { return i % 4 == 1 || i % 4 == 3; }, "編號: 已選取 15 張圖片",
         Qt::Checked, Qt::PartiallyChecked},
        {QKeySequence(Qt::CTRL | Qt::Key_2), [](int i) { return i % 4 >= 2; }, "編號: 已選取 14 張圖片",
         Qt::PartiallyChecked, Qt::Checked},
        {QKeySequence(Qt::CTRL | Qt::Key_0), [](int i) { return i % 4 == 0; }, "編號: 已選取 8 張圖片", Qt::Unchecked,
         Qt::Unchecked},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key.toString().toStdString());
        Click(7);
        Keys(c.Key);
        const std::vector<int> expected = Tiles(c.Test);
        EXPECT_EQ(Grid().Selection(), expected);
        EXPECT_EQ(Current(), expected.front());
        EXPECT_EQ(TileNo(), c.TileNo);
        EXPECT_EQ(Bit0()->checkState(), c.Bit0);
        EXPECT_EQ(Bit1()->checkState(), c.Bit1);
        EXPECT_FALSE(Form.Modified());
    }
}

// A tick on the selection applies to each of its tiles, as one step, as after Shift and Ctrl.
TEST_F(SelectByFlagTest, ATickAppliesToTheWholeSelection) {
    OpenArchive("a.TIA", 3);
    Keys(QKeySequence(Qt::CTRL | Qt::Key_0));
    ClickBox(Bit1());
    std::vector<int> expected;
    for (int i = 0; i < 30; ++i) expected.push_back(i % 4 == 0 ? 2 : i % 4);
    EXPECT_EQ(Attrs(), expected);
    EXPECT_EQ(Form.mnuUndo->text().toStdString(), "復原(&U) 設定「它是堆放箱子的目的點」(8 張圖片)");
    // Now no tile is without a flag.
    Keys(QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(Grid().SelectedCount(), 8);
    EXPECT_EQ(TileNo(), "編號: 已選取 8 張圖片");
    EXPECT_EQ(Note(), "沒有符合的圖片，選取不變");
}

// Nothing to select: the selection, the boxes and the set stay; the label says so until the next selection.
TEST_F(SelectByFlagTest, NoTileToSelectLeavesTheSelection) {
    OpenArchive("a.TIA", 2, [](int) { return std::uint8_t(0); });
    Click(5);
    Click(7, Qt::ShiftModifier);
    const std::vector<int> attrs = Attrs();
    Keys(QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(Current(), 7);
    EXPECT_EQ(TileNo(), "編號: 5 - 7");
    EXPECT_EQ(Note(), "沒有符合的圖片，選取不變");
    EXPECT_EQ(Bit0()->checkState(), Qt::Unchecked);
    EXPECT_EQ(Attrs(), attrs);

    // On a set without tiles every selection finds nothing.
    Form.Answer(ChooseKindOk());
    Form.mnuNew->trigger();
    for (QAction* item : {Form.mnuSelectAll, Form.mnuSelectFlag[0], Form.mnuSelectNoFlag}) {
        QToolTip::showText(QPoint(0, 0), QStringLiteral("-"));
        item->trigger();
        EXPECT_EQ(Note(), "沒有符合的圖片，選取不變");
        EXPECT_EQ(TileNo(), "編號:");
        EXPECT_EQ(Grid().SelectedCount(), 1);
    }
    EXPECT_TRUE(Errors.Texts.empty());
}

// A tick pending on the current tile is written back first, as one step, and counts in the choice.
TEST_F(SelectByFlagTest, APendingTickIsWrittenBackFirst) {
    OpenArchive("a.TIA", 1, [](int i) { return std::uint8_t(i == 8 ? 1 : 0); });
    Click(4);
    ClickBox(Bit0());
    Keys(QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{4, 8}));
    EXPECT_EQ(Form.Tiles().GetAttr(4), 1);
    EXPECT_EQ(Form.mnuUndo->text().toStdString(), "復原(&U) 編號 4 的屬性");
    EXPECT_EQ(Bit0()->checkState(), Qt::Checked);
}

}  // namespace
