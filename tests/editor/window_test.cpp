// The window that grows, its zoom, the flag keys, Go to tile, the status bar, the grid's menu, where Save As
// starts, and the converted tiles it keeps.
#include <QAction>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QUndoStack>

#include "editing.h"
#include "gotodlg.h"
#include "paths.h"
#include "settings.h"

namespace {

class WindowTest : public EditingTest {
public:
    // The window resized so that its client area gets that size (the window keeps at least the designed one).
    void ResizeClient(const QSize& client) {
        Form.resize(Form.size() + client - Form.centralWidget()->size());
        QCoreApplication::processEvents();
    }
    QString StatusText() const { return Form.lblStatusCounts->text(); }
    TScriptedMainForm::TAnswer TypeTileNumber(const QString& text) {
        return [text](QDialog& dialog) {
            auto& box = dynamic_cast<TGoToTileDlg&>(dialog);
            box.edtTileNo->setText(text);
            return box.Buttons->button(QDialogButtonBox::Ok)->isEnabled() ? int(QDialog::Accepted)
                                                                          : int(QDialog::Rejected);
        };
    }
};

// The grid takes all the room the window gains; the labels keep their places, the panel stays under the grid
// at the same distance, and nothing leaves the client area.
TEST_F(WindowTest, TheGridTakesTheRoomTheWindowGains) {
    const struct {
        QSize Asked, Client;
    } cases[] = {{{481, 359}, {481, 359}}, {{900, 700}, {900, 700}}, {{481, 1000}, {481, 1000}},
                 {{300, 200}, {481, 359}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Asked.width()) + " x " + std::to_string(c.Asked.height()));
        ResizeClient(c.Asked);
        ASSERT_EQ(Form.centralWidget()->size(), c.Client);
        const int dw = c.Client.width() - 481, dh = c.Client.height() - 359;
        EXPECT_EQ(Form.grdPreview->geometry(), QRect(103, 94, 362 + dw, 121 + dh));
        EXPECT_EQ(Form.Label4->geometry(), QRect(9, 231 + dh, 104, 19));
        EXPECT_EQ(Form.GroupBox1()->geometry(), QRect(103, 231 + dh, 362, 113));
        EXPECT_EQ(Form.Label1->geometry(), QRect(9, 17, 86, 18));
        EXPECT_EQ(Form.lblTileKind->geometry(), QRect(103, 51, 267, 19));
        EXPECT_TRUE(Form.centralWidget()->rect().contains(Form.GroupBox1()->geometry()));
    }
}

// Size, zoom and status bar come back in the next window; without settings it opens as designed.
TEST_F(WindowTest, TheNextWindowOpensAsThisOneWasClosed) {
    ResizeClient({700, 500});
    Form.grdPreview->SetZoom(3);
    Form.mnuShowStatusBar->trigger();
    const QSize size = Form.size();
    ASSERT_TRUE(Form.close());
    TScriptedMainForm next;
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(next.size(), size);
    EXPECT_EQ(next.grdPreview->Zoom(), 3);
    EXPECT_TRUE(next.statusBar()->isVisible());
    EXPECT_TRUE(next.mnuShowStatusBar->isChecked());
    EditorSettings()->clear();
    TScriptedMainForm fresh;
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    EXPECT_EQ(fresh.centralWidget()->size(), QSize(481, 359));
    EXPECT_EQ(fresh.grdPreview->Zoom(), 1);
    EXPECT_FALSE(fresh.statusBar()->isVisible());
}

// The zoom items by their keys, their limits, and Ctrl+0 still selecting the tiles without flags.
TEST_F(WindowTest, ZoomKeysStepWithinTheLimits) {
    OpenArchive("a.TIA", 8);
    const auto zoomAfter = [&](const QKeySequence& keys) {
        Keys(keys);
        return Form.grdPreview->Zoom();
    };
    EXPECT_EQ(zoomAfter(QKeySequence::ZoomIn), 2);
    EXPECT_EQ(zoomAfter(QKeySequence::ZoomIn), 3);
    EXPECT_EQ(zoomAfter(QKeySequence(Qt::CTRL | Qt::Key_Equal)), 4);
    EXPECT_EQ(zoomAfter(QKeySequence::ZoomOut), 3);
    EXPECT_EQ(zoomAfter(QKeySequence::ZoomOut), 2);
    EXPECT_EQ(zoomAfter(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0)), 1);
    EXPECT_FALSE(Form.mnuZoomOut->isEnabled());
    EXPECT_FALSE(Form.mnuZoomReset->isEnabled());
    Form.grdPreview->SetZoom(8);
    EXPECT_FALSE(Form.mnuZoomIn->isEnabled());
    EXPECT_EQ(EditorSettings()->value(ZoomKey).toInt(), 8);
    Keys(QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(Form.grdPreview->Zoom(), 8);
    EXPECT_EQ(Form.grdPreview->SelectedCount(), 20) << "every fourth tile of 80 has no flags";
}

// Fit the width: the largest whole zoom at which the ten columns fit, at several widths.
TEST_F(WindowTest, FitTheWidthTakesTheLargestZoomThatShowsEveryColumn) {
    OpenArchive("a.TIA", 2);
    for (const int width : {481, 700, 1400, 4000}) {
        ResizeClient({width, 359});
        Form.mnuZoomFit->trigger();
        const int zoom = Form.grdPreview->Zoom(), room = Form.grdPreview->viewport()->width();
        SCOPED_TRACE(std::to_string(width) + ": zoom " + std::to_string(zoom));
        EXPECT_TRUE(zoom == 1 || 10 * (32 * zoom + 1) <= room);
        EXPECT_TRUE(zoom == 8 || 10 * (32 * (zoom + 1) + 1) > room);
    }
}

// 1 and 2 on the grid are a click on that box: a tick on one tile, set or clear on several in one step.
TEST_F(WindowTest, FlagKeysActAsAClickOnTheirBox) {
    OpenArchive("a.TIA", 2, [](int) { return std::uint8_t(0); });
    Click(4);
    Key(Qt::Key_1);
    EXPECT_TRUE(Bit0()->isChecked());
    EXPECT_TRUE(Form.Modified());
    EXPECT_EQ(Form.Tiles().GetAttr(4), 0) << "one tile's tick waits for the next selection";
    Click(5);
    EXPECT_EQ(Form.Tiles().GetAttr(4), 1);
    Click(7, Qt::ShiftModifier);
    const int steps = Form.Document().History().count();
    Key(Qt::Key_2);
    for (const int n : {5, 6, 7}) EXPECT_EQ(Form.Tiles().GetAttr(n), 2) << n;
    Key(Qt::Key_2);
    for (const int n : {5, 6, 7}) EXPECT_EQ(Form.Tiles().GetAttr(n), 0) << n;
    Key(Qt::Key_2);
    EXPECT_EQ(Form.Document().History().count(), steps + 3);
    Form.mnuUndo->trigger();
    for (const int n : {5, 6, 7}) EXPECT_EQ(Form.Tiles().GetAttr(n), 0) << n;
    // In a box the key is no tick.
    Bit1()->setFocus();
    QTest::keyClick(Bit1(), Qt::Key_1);
    for (const int n : {5, 6, 7}) EXPECT_EQ(Form.Tiles().GetAttr(n), 0) << n;
    EXPECT_EQ(Form.mnuToggleFlag[0]->text().toStdString(), "可以通過\t1");
    EXPECT_EQ(Form.mnuToggleFlag[1]->text().toStdString(), "它是堆放箱子的目的點\t2");
}

// Each wrong text is explained in the dialog, which keeps OK disabled; a good one selects the tile.
TEST_F(WindowTest, GoToTileExplainsWrongNumbersInTheDialog) {
    const struct {
        const char* Text;
        bool Good;
    } cases[] = {{"", false}, {"   ", false}, {"abc", false}, {"12x", false}, {"-1", false}, {"30", false},
                 {"99999999999", false}, {"0", true}, {" 29 ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const QString problem = TGoToTileDlg::Problem(QString::fromUtf8(c.Text), 30);
        EXPECT_EQ(problem.isEmpty(), c.Good) << problem.toStdString();
    }
    OpenArchive("a.TIA", 100, {}, 734 + 1);
    Form.Answer([](QDialog& dialog) {
        auto& box = dynamic_cast<TGoToTileDlg&>(dialog);
        box.edtTileNo->setText(QStringLiteral("735"));
        EXPECT_FALSE(box.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
        EXPECT_EQ(box.lblProblem->text().toStdString(), "沒有這張圖片: 最後一張的編號是 734。");
        box.edtTileNo->setText(QStringLiteral("734"));
        EXPECT_TRUE(box.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
        EXPECT_TRUE(box.lblProblem->text().isEmpty());
        return int(QDialog::Accepted);
    });
    Keys(QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(Form.Shown, (QStringList{QStringLiteral("dlgOpen"), QStringLiteral("GoToTileDlg")}));
    EXPECT_EQ(Current(), 734);
    EXPECT_EQ(Grid().Selection(), std::vector<int>{734});
    EXPECT_TRUE(Grid().viewport()->rect().contains(Grid().CellRect(4, 73)));
    EXPECT_EQ(TileNo(), "編號: 734");
    EXPECT_TRUE(Errors.Texts.empty());
}

// Off at first; on, it adds its height to the window and follows ticks, undo, the selection and the zoom; a
// note shown in it leaves the counts in view.
TEST_F(WindowTest, StatusBarCountsFollowEveryChange) {
    OpenArchive("a.TIA", 2);  // bytes n mod 4: tiles 1, 5, 9, ... pass, 3, 7, ... both
    EXPECT_FALSE(Form.statusBar()->isVisible());
    const QSize window = Form.size();
    Form.mnuShowStatusBar->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form.statusBar()->isVisible());
    EXPECT_EQ(Form.centralWidget()->size(), QSize(481, 359));
    EXPECT_EQ(Form.size().height(), window.height() + Form.statusBar()->height());
    EXPECT_EQ(StatusText().toStdString(),
              "20 張圖片    選取: 編號 0    縮放: 100%\n可以通過: 10    它是堆放箱子的目的點: 10");
    Click(0);
    ClickBox(Bit0());
    EXPECT_TRUE(StatusText().contains(QStringLiteral("可以通過: 11"))) << StatusText().toStdString();
    Form.mnuUndo->trigger();
    EXPECT_TRUE(StatusText().contains(QStringLiteral("可以通過: 10"))) << StatusText().toStdString();
    Click(3, Qt::ShiftModifier);
    EXPECT_TRUE(StatusText().contains(QStringLiteral("選取: 編號 0 - 3 (4 張)"))) << StatusText().toStdString();
    Click(6, Qt::ControlModifier);
    EXPECT_TRUE(StatusText().contains(QStringLiteral("選取: 5 張圖片"))) << StatusText().toStdString();
    Form.grdPreview->SetZoom(4);
    EXPECT_TRUE(StatusText().contains(QStringLiteral("縮放: 400%\n"))) << StatusText().toStdString();
    Form.mnuShowStatusBar->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form.size(), window);
}

// A right click on a tile outside the selection selects it first; inside, the selection stays.
TEST_F(WindowTest, RightClickSelectsThenOpensTheGridMenu) {
    OpenArchive("a.TIA", 2);
    Click(2);
    Click(4, Qt::ShiftModifier);
    const auto rightClick = [&](int n) {
        const QPoint at = Grid().CellRect(n % 10, n / 10).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Grid().viewport()->mapToGlobal(at));
        QApplication::sendEvent(Grid().viewport(), &event);
    };
    rightClick(3);
    EXPECT_EQ(Grid().Selection(), (std::vector<int>{2, 3, 4}));
    ASSERT_TRUE(Form.GridMenu());
    const QList<QAction*> items = Form.GridMenu()->actions();
    for (QAction* item : {Form.mnuToggleFlag[0], Form.mnuToggleFlag[1], Form.mnuSelectFlag[0], Form.mnuSelectNoFlag,
                          Form.mnuGoToTile, Form.mnuZoomIn, Form.mnuZoomOut, Form.mnuZoomReset, Form.mnuZoomFit})
        EXPECT_TRUE(items.contains(item)) << item->objectName().toStdString();
    Form.GridMenu()->close();
    rightClick(7);
    EXPECT_EQ(Grid().Selection(), std::vector<int>{7});
    EXPECT_EQ(TileNo(), "編號: 7");
}

// The current cell's outline goes with the marks.
TEST_F(WindowTest, MarksOutlineTheCurrentCell) {
    EXPECT_FALSE(Form.grdPreview->OutlineCurrent());
    Keys(QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_TRUE(Form.grdPreview->OutlineCurrent());
    Keys(QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_FALSE(Form.grdPreview->OutlineCurrent());
}

// Save As opens at the archive's folder with its name; New's first Save in the folder last used.
TEST_F(WindowTest, SaveAsStartsAtTheArchive) {
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
    const QString archive = Path("sub/a.TIA");
    WriteArchive<TTerrTiles>(archive, 1);
    Form.Answer(ChooseFile(archive));
    Form.mnuOpen->trigger();
    QString folder, name;
    Form.Answer([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        folder = files.directory().absolutePath();
        name = files.selectedFiles().value(0);
        return int(QDialog::Rejected);
    });
    Form.mnuSaveAs->trigger();
    EXPECT_EQ(folder, QFileInfo(archive).absolutePath());
    EXPECT_EQ(QFileInfo(name).fileName().toStdString(), "a.TIA");
}

// The tiles the grid keeps converted follow the sheet: an import shows its pixels, its undo the old ones.
TEST_F(WindowTest, KeptTilesFollowImportAndUndo) {
    OpenArchive("a.TIA", 1);
    const auto pixel = [&] { return Grid().viewport()->grab().toImage().pixelColor(Grid().CellRect(0, 0).center()); };
    const TColor first = TileColor(0);
    EXPECT_EQ(pixel(), QColor(GetRValue(first), GetGValue(first), GetBValue(first)));
    TBitmap white(SheetWidth, TileSize, 24);
    for (int y = 0; y < TileSize; ++y)
        for (int x = 0; x < SheetWidth; ++x) white.MutableImage().SetPixel(x, y, RGB(255, 255, 255));
    white.SaveToFile(FilePath(Path("white.bmp")));
    Import(Path("white.bmp"));
    EXPECT_EQ(pixel(), QColor(Qt::white));
    Form.mnuUndo->trigger();
    EXPECT_EQ(pixel(), QColor(GetRValue(first), GetGValue(first), GetBValue(first)));
}

}  // namespace
