// Undo and redo from the Edit menu and its keys: flag changes on one tile or many, and imports.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>

#include "editing.h"
#include "paths.h"
#include "screen.h"

namespace {

class UndoTest : public EditingTest {
public:
    std::string UndoText() const { return Form.mnuUndo->text().toStdString(); }
    std::string RedoText() const { return Form.mnuRedo->text().toStdString(); }
    // The colour the grid shows in the middle of tile n's cell.
    QRgb CellColour(int n) const {
        return Grid().viewport()->grab().toImage().pixel(Grid().CellRect(n % 10, n / 10).center());
    }
};

const QKeySequence Undo(Qt::CTRL | Qt::Key_Z);
const QKeySequence Redo(Qt::CTRL | Qt::Key_Y);
const QKeySequence RedoToo(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);

// A sheet of rows tile rows, every pixel of one colour.
void WritePlainSheet(const QString& path, int rows, TColor colour) {
    TBitmap sheet(SheetWidth, rows * TileSize, 24);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < SheetWidth; ++x) sheet.MutableImage().SetPixel(x, y, colour);
    sheet.SaveToFile(FilePath(path));
}

TEST_F(UndoTest, EditMenuSitsBetweenFileAndHelpWithItsKeys) {
    const QList<QAction*> top = Form.menuBar()->actions();
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[1], Form.E1->menuAction());
    EXPECT_EQ(Form.E1->title().toStdString(), "編輯(&E)");
    EXPECT_EQ(Form.E1->actions().mid(0, 2), (QList<QAction*>{Form.mnuUndo, Form.mnuRedo}));
    EXPECT_EQ(Form.mnuUndo->shortcuts(), QList<QKeySequence>{Undo});
    EXPECT_EQ(Form.mnuRedo->shortcuts(), (QList<QKeySequence>{Redo, RedoToo}));
    EXPECT_FALSE(Form.mnuUndo->isEnabled());
    EXPECT_FALSE(Form.mnuRedo->isEnabled());
    EXPECT_EQ(UndoText(), "復原(&U)");
    EXPECT_EQ(RedoText(), "重做(&R)");
}

// One tick over many tiles is one step; each key of the menu takes it back or does it again.
TEST_F(UndoTest, MultiTileChangeUndoneAndRedoneByKeys) {
    OpenArchive("a.TIA", 3);
    const std::vector<int> before = Attrs();
    Click(10);
    Click(19, Qt::ShiftModifier);
    ClickBox(Bit0());
    std::vector<int> after = before;
    for (int n = 10; n <= 19; ++n) after[std::size_t(n)] |= 1;
    ASSERT_EQ(Attrs(), after);
    EXPECT_EQ(UndoText(), "復原(&U) 設定「可以通過」(10 張圖片)");
    EXPECT_TRUE(Form.mnuUndo->isEnabled());
    EXPECT_FALSE(Form.mnuRedo->isEnabled());

    Keys(Undo);
    EXPECT_EQ(Attrs(), before);
    EXPECT_EQ(Bit0()->checkState(), Qt::PartiallyChecked);  // the panel follows
    EXPECT_FALSE(Form.mnuUndo->isEnabled());
    EXPECT_EQ(RedoText(), "重做(&R) 設定「可以通過」(10 張圖片)");
    EXPECT_FALSE(Form.Modified());

    for (const QKeySequence& redo : {Redo, RedoToo}) {
        Keys(redo);
        EXPECT_EQ(Attrs(), after);
        EXPECT_EQ(Bit0()->checkState(), Qt::Checked);
        EXPECT_TRUE(Form.Modified());
        Keys(Undo);
        EXPECT_EQ(Attrs(), before);
    }
}

// Steps come back in reverse order, each with the caption of what it undoes.
TEST_F(UndoTest, StepsUndoInReverseOrder) {
    OpenArchive("a.TIA", 3, [](int) { return std::uint8_t(0); });
    Click(5);
    ClickBox(Bit1());
    Click(20);  // tile 5 written back: one step
    Click(21, Qt::ShiftModifier);
    ClickBox(Bit0());
    ClickBox(Bit1());
    const std::vector<int> none(30, 0);
    std::vector<int> first = none;
    first[5] = 2;
    std::vector<int> second = first;
    second[20] = second[21] = 1;
    std::vector<int> third = second;
    third[20] = third[21] = 3;
    ASSERT_EQ(Attrs(), third);

    const std::string captions[] = {"復原(&U) 設定「它是堆放箱子的目的點」(2 張圖片)",
                                    "復原(&U) 設定「可以通過」(2 張圖片)", "復原(&U) 編號 5 的屬性"};
    const std::vector<int>* states[] = {&second, &first, &none};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(UndoText(), captions[i]);
        Form.mnuUndo->trigger();
        EXPECT_EQ(Attrs(), *states[i]);
    }
    EXPECT_FALSE(Form.mnuUndo->isEnabled());
    Form.mnuRedo->trigger();
    EXPECT_EQ(Attrs(), first);
    EXPECT_EQ(RedoText(), "重做(&R) 設定「可以通過」(2 張圖片)");
}

// A box ticked on one tile and not yet written back is the newest change: undo takes it first, as a step
// that redo brings back; while it waits, there is nothing to redo.
TEST_F(UndoTest, UndoTakesBackATickNotYetWrittenBack) {
    OpenArchive("a.TIA", 3, [](int) { return std::uint8_t(0); });
    Click(5);
    Click(6, Qt::ShiftModifier);
    ClickBox(Bit0());
    Click(5);
    Keys(Undo);
    ASSERT_TRUE(Form.mnuRedo->isEnabled());

    ClickBox(Bit1());
    EXPECT_TRUE(Form.Modified());
    EXPECT_TRUE(Form.mnuUndo->isEnabled());
    EXPECT_EQ(UndoText(), "復原(&U) 編號 5 的屬性");
    EXPECT_FALSE(Form.mnuRedo->isEnabled());
    EXPECT_EQ(Form.Tiles().GetAttr(5), 0);

    Keys(Undo);
    EXPECT_FALSE(Bit1()->isChecked());
    EXPECT_EQ(Form.Tiles().GetAttr(5), 0);
    EXPECT_EQ(RedoText(), "重做(&R) 編號 5 的屬性");
    Keys(Redo);
    EXPECT_TRUE(Bit1()->isChecked());
    EXPECT_EQ(Form.Tiles().GetAttr(5), 2);
    EXPECT_EQ(TileNo(), "編號: 5");
}

// Undo of an import brings back the sheet, the count and the flags; redo the imported ones.
TEST_F(UndoTest, ImportUndoneAndRedone) {
    OpenArchive("a.TIA", 2);  // 20 tiles, bytes i mod 4, each tile in TileColor(i)
    const std::vector<int> before = Attrs();
    const QRgb tile3 = CellColour(3);
    ASSERT_EQ(tile3, ToQColor(TileColor(3)).rgb());
    const QString sheet = Path("plain.bmp");
    WritePlainSheet(sheet, 4, RGB(200, 10, 10));
    Import(sheet);
    ASSERT_TRUE(Errors.Texts.empty());
    std::vector<int> imported = before;
    imported.resize(40, 0);
    ASSERT_EQ(Attrs(), imported);
    const QRgb red = qRgb(200, 10, 10);
    ASSERT_EQ(CellColour(3), red);
    EXPECT_EQ(UndoText(), "復原(&U) 匯入圖檔");

    for (int round = 0; round < 2; ++round) {
        Keys(Undo);
        EXPECT_EQ(Attrs(), before);
        EXPECT_EQ(Form.Tiles().Bitmap().Height(), 64);
        EXPECT_EQ(Form.lblTileNum->text().toStdString(), "20");
        EXPECT_EQ(CellColour(3), tile3);
        EXPECT_EQ(CellColour(25), qRgb(0, 0, 0));
        EXPECT_FALSE(Form.Modified());

        Keys(Redo);
        EXPECT_EQ(Attrs(), imported);
        EXPECT_EQ(Form.lblTileNum->text().toStdString(), "40");
        EXPECT_EQ(CellColour(3), red);
        EXPECT_EQ(CellColour(25), red);
        EXPECT_TRUE(Form.Modified());
    }
}

// Tiles selected past the count an undone import leaves are let go; the current cell stays, and like
// any cell without a tile it shows an empty panel.
TEST_F(UndoTest, UndoOfAnImportDropsSelectedTilesItTakesAway) {
    OpenArchive("a.TIA", 2);
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 3);
    Import(sheet);
    Click(12);
    Click(25, Qt::ShiftModifier);
    Keys(Undo);
    EXPECT_EQ(Grid().Selection(), std::vector<int>{25});
    EXPECT_EQ(TileNo(), "編號:");
    EXPECT_FALSE(Bit0()->isChecked() || Bit1()->isChecked() || Bit0()->isTristate());
    // Undo with the current cell on a tile keeps it, shown alone.
    Keys(Redo);
    Click(25);
    Click(13, Qt::ShiftModifier);
    Keys(Undo);
    EXPECT_EQ(Grid().Selection(), std::vector<int>{13});
    EXPECT_EQ(TileNo(), "編號: 13");
    EXPECT_EQ(Bit0()->checkState(), Qt::Checked);
    EXPECT_EQ(Bit1()->checkState(), Qt::Unchecked);
}

// New and Open start a new history, and so does an import that failed; Save keeps it.
TEST_F(UndoTest, HistoryClearedByNewOpenAndAFailedImportButNotBySave) {
    const auto makeHistory = [this] {
        Click(1);
        Click(3, Qt::ShiftModifier);
        ClickBox(Bit1());
        Keys(Undo);
        ClickBox(Bit0());
        ASSERT_TRUE(Form.mnuUndo->isEnabled());
    };
    const QString archive = OpenArchive("a.TIA", 3);
    makeHistory();
    Form.mnuSave->trigger();
    EXPECT_TRUE(Form.mnuUndo->isEnabled());
    EXPECT_FALSE(Form.Modified());

    const std::function<void()> commands[] = {
        [&] {
            Form.Answer(AnswerQuestion(QMessageBox::Discard));
            Form.Answer(ChooseKindOk());
            Form.mnuNew->trigger();
            const QString sheet = Path("sheet.bmp");
            WriteSheetRows(sheet, 3);
            Form.Answer(ChooseFile(sheet));
            Form.mnuImport->trigger();
            ASSERT_TRUE(Form.mnuUndo->isEnabled());  // the import is a step of the new history
            Form.Answer(AnswerQuestion(QMessageBox::Discard));
            Form.Answer(ChooseKindOk());
            Form.mnuNew->trigger();
        },
        [&] {
            Form.Answer(AnswerQuestion(QMessageBox::Discard));
            Form.Answer(ChooseFile(archive));
            Form.mnuOpen->trigger();
        },
    };
    for (const auto& command : commands) {
        makeHistory();
        command();
        EXPECT_FALSE(Form.mnuUndo->isEnabled());
        EXPECT_FALSE(Form.mnuRedo->isEnabled());
        EXPECT_FALSE(Form.Modified());
        if (Form.Tiles().Count() == 0) OpenArchive("b.TIA", 3);
    }

    // A failed import: the changes before it stay changes, though they can no longer be undone.
    makeHistory();
    const QString junk = Path("junk.bmp");
    WriteBytes(junk, std::vector<unsigned char>(60, 'x'));
    Import(junk);
    EXPECT_EQ(Errors.Texts.size(), 1u);
    EXPECT_FALSE(Form.mnuUndo->isEnabled());
    EXPECT_FALSE(Form.mnuRedo->isEnabled());
    EXPECT_TRUE(Form.Modified());
}

// Undo back to the saved state makes the set unchanged again; a save in between moves that state.
TEST_F(UndoTest, UndoBackToTheSavedStateIsUnchanged) {
    OpenArchive("a.TIA", 3);
    Click(1);
    Click(3, Qt::ShiftModifier);
    ClickBox(Bit1());
    EXPECT_TRUE(Form.Modified());
    Keys(Undo);
    EXPECT_FALSE(Form.Modified());
    Keys(Redo);
    Form.mnuSave->trigger();
    EXPECT_FALSE(Form.Modified());
    Keys(Undo);
    EXPECT_TRUE(Form.Modified());
    Keys(Redo);
    EXPECT_FALSE(Form.Modified());
    // A new step after an undo past the saved state leaves no way back to it.
    Keys(Undo);
    ClickBox(Bit0());
    Keys(Undo);
    EXPECT_TRUE(Form.Modified());
}

// Alt+E opens the Edit menu, and its letter runs the item: no mouse needed.
TEST_F(UndoTest, EditMenuByKeyboardAlone) {
    OpenArchive("a.TIA", 3);
    Click(1);
    Click(2, Qt::ShiftModifier);
    Bit0()->setFocus();
    QTest::keyClick(Bit0(), Qt::Key_Space);
    const std::vector<int> changed = Attrs();
    QTest::keyClick(&Form, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form.E1->isVisible(); }, 2000));
    QTest::keyClick(Form.E1, Qt::Key_U);
    EXPECT_NE(Attrs(), changed);
    EXPECT_EQ(Form.Tiles().GetAttr(1), 1);
    EXPECT_EQ(Form.Tiles().GetAttr(2), 2);
}

}  // namespace
