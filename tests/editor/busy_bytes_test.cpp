// Archives from other tools use bits 2 to 7 of the attribute byte too. The boxes show only the two flags,
// so such a byte is no change of the user's until a flag changes.
#include <QAction>
#include <QDir>
#include <QTest>

#include "editing.h"
#include "paths.h"

namespace {

const std::uint8_t BusyBytes[] = {0x05, 0x26, 0xFF};

class BusyBytesTest : public EditingTest, public ::testing::WithParamInterface<std::uint8_t> {
public:
    // A terrain archive of 3 rows: tile 0, current after Open, and tile 5 hold the busy byte; the others 0.
    QString OpenBusy(const char* name = "busy.TIA") {
        const std::uint8_t busy = GetParam();
        return OpenArchive(name, 3, [busy](int i) { return std::uint8_t(i == 0 || i == 5 ? busy : 0); });
    }
};

TEST_P(BusyBytesTest, OpenThenExitAsksNothingAndOffersNoUndo) {
    OpenBusy();
    ASSERT_EQ(Current(), 0);
    EXPECT_FALSE(Form.Modified());
    EXPECT_FALSE(Form.mnuUndo->isEnabled());
    EXPECT_EQ(Form.mnuUndo->text().toStdString(), "復原(&U)");
    Form.Shown.clear();
    Form.mnuExit->trigger();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_TRUE(Form.Shown.isEmpty()) << Form.Shown.join(u',').toStdString();
}

TEST_P(BusyBytesTest, OpenThenSaveKeepsTheFileAsItWas) {
    const QString archive = OpenBusy();
    const std::vector<unsigned char> before = ReadBytes(archive);
    Form.mnuSave->trigger();
    EXPECT_TRUE(Errors.Texts.empty());
    EXPECT_EQ(ReadBytes(archive), before);
    EXPECT_EQ(Form.Tiles().GetAttr(0), GetParam());

    // A flag the user does change is written back by the rule of leaving: the whole byte from the boxes.
    ClickBox(Bit1());
    EXPECT_TRUE(Form.Modified());
    Form.mnuSave->trigger();
    EXPECT_EQ(LoadResult<TTerrTiles>(archive), "30");
    TTerrTiles saved;
    saved.LoadFromFile(FilePath(archive));
    EXPECT_EQ(saved.GetAttr(0), (GetParam() & 3) ^ 2);
}

// Leaving such a tile still rebuilds its byte, but as no step: undo takes back the user's own change.
TEST_P(BusyBytesTest, UndoTakesBackTheUsersStepNotTheRebuiltByte) {
    OpenBusy();
    Click(3);
    ClickBox(Bit0());
    Click(0);  // tile 3 written back
    Click(1);  // tile 0 left untouched
    EXPECT_EQ(Form.Tiles().GetAttr(0), GetParam() & 3);
    EXPECT_EQ(Form.mnuUndo->text().toStdString(), "復原(&U) 編號 3 的屬性");
    Form.mnuUndo->trigger();
    EXPECT_EQ(Form.Tiles().GetAttr(3), 0);
    EXPECT_FALSE(Form.mnuUndo->isEnabled());
    EXPECT_FALSE(Form.Modified());
}

// A failed Save As on such a tile writes nothing back, so the step undone before it can still be redone.
TEST_P(BusyBytesTest, FailedSaveAsLeavesRedoEnabled) {
    OpenBusy();
    Click(3);
    ClickBox(Bit0());
    Click(5);  // tile 3 written back; tile 5 shown, never left
    Form.mnuUndo->trigger();
    ASSERT_EQ(Current(), 5);
    ASSERT_TRUE(Form.mnuRedo->isEnabled());
    Form.Answer(ChooseFile(Path("missing/copy.TIA")));
    Form.mnuSaveAs->trigger();
    ASSERT_EQ(Errors.Texts.size(), 1u);
    EXPECT_TRUE(Form.mnuRedo->isEnabled());
    EXPECT_EQ(Form.mnuRedo->text().toStdString(), "重做(&R) 編號 3 的屬性");
    EXPECT_EQ(Form.Tiles().GetAttr(5), GetParam());
    Form.mnuRedo->trigger();
    EXPECT_EQ(Form.Tiles().GetAttr(3), 1);
}

INSTANTIATE_TEST_SUITE_P(Bytes, BusyBytesTest, ::testing::ValuesIn(BusyBytes),
                         [](const auto& info) { return "Byte" + std::to_string(int(info.param)); });

}  // namespace
