// The editor's window on a real X server with a window manager, used as a person uses it through xdotool:
// maximised by its frame, zoomed by keys and Ctrl with the wheel, scrolled by the wheel, flags by the keys
// 1 and 2, Go to tile, the status bar, the grid's menu, and every control's room in each language at the
// designed size and maximised. CTest runs these at QT_SCALE_FACTOR 1 and 2.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "aboutinfo.h"
#include "drawgrid.h"
#include "fixtures.h"
#include "gotodlg.h"
#include "language.h"
#include "shown_texts.h"
#include "xdesktop.h"

namespace {

std::string Str(const QString& text) { return text.toStdString(); }

// The frame fills the screen, as a maximised window's does: to the pixel of the X server, which at a scale
// of 2 may be half of one of Qt's.
bool Filled(const QWidget& window) {
    const QSize frame = window.frameGeometry().size(), screen = window.screen()->availableGeometry().size();
    return std::abs(frame.width() - screen.width()) <= 1 && std::abs(frame.height() - screen.height()) <= 1;
}

// The window with an archive of 300 terrain tiles open, tile i with the flags i mod 4, active and framed.
class WindowOnADesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnXServer()) GTEST_SKIP() << "needs an X server with a window manager (tests/support/xserver.sh)";
        ASSERT_TRUE(Dir.isValid());
        Archive = Dir.filePath(QStringLiteral("level.TIA"));
        WriteArchive<TTerrTiles>(Archive, 30);
        Form = std::make_unique<TMainForm>();
        Form->OpenArgument(Archive);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), WaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(*Form); }, WaitMs)) << "no frame";
        ASSERT_EQ(Form->Tiles().Count(), 300);
        Grid().setFocus();
    }
    void TearDown() override {
        // Closed by the program, not the window manager: nothing is asked whatever the test left.
        if (Form) Form->hide();
    }

    TDrawGrid& Grid() const { return *Form->grdPreview; }
    int Current() const { return Grid().Col() + Grid().Row() * 10; }
    std::vector<int> Range(int first, int last) const {
        std::vector<int> cells;
        for (int n = first; n <= last; ++n) cells.push_back(n);
        return cells;
    }
    QPoint CellCentre(int n) const { return Grid().CellRect(n % 10, n / 10).center(); }
    // A click on tile n's cell, which must be in view.
    void ClickTile(int n, const char* modifiers = "", int button = 1) {
        ASSERT_TRUE(Grid().viewport()->rect().contains(Grid().CellRect(n % 10, n / 10))) << "tile " << n;
        ClickAt(*Grid().viewport(), CellCentre(n), 1, button, QString::fromLatin1(modifiers));
    }
    // Rows of cells wholly in the grid's view.
    int RowsShown() const {
        int rows = 0;
        for (int row = 0; row < Grid().RowCount(); ++row)
            if (Grid().viewport()->rect().contains(Grid().CellRect(0, row))) ++rows;
        return rows;
    }
    // The tile under the pointer, -1 over no cell.
    int TileUnderThePointer() const {
        int col = 0, row = 0;
        const QPoint at = Grid().viewport()->mapFromGlobal(QCursor::pos());
        return Grid().MouseToCell(at, col, row) ? col + row * 10 : -1;
    }
    // The frame's title bar double-clicked, as openbox maximises and restores a window.
    void DoubleClickTheTitle() {
        const QRect frame = Form->frameGeometry(), client = Form->geometry();
        const QPoint title(frame.left() + frame.width() / 3, (frame.top() + client.top()) / 2);
        ClickAt(*Form, Form->mapFromGlobal(title), 2);
    }
    QString Status() const { return Form->lblStatusCounts->text(); }

    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/korrabin-window-XXXXXX")};
    QString Archive;
    std::unique_ptr<TMainForm> Form;
};

// Maximised by a double click on its title, the window shows more rows in a grid that takes the room, with
// the panel under it; the same double click brings back the designed size.
TEST_F(WindowOnADesktop, MaximisedItShowsMoreRows) {
    const int rows = RowsShown();
    EXPECT_EQ(Form->centralWidget()->size(), QSize(481, 359));
    DoubleClickTheTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->isMaximized() && RowsShown() > rows; }, WaitMs))
        << "rows shown: " << RowsShown() << ", before " << rows;
    const QRect available = Form->screen()->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Filled(*Form); }, WaitMs))
        << "frame " << Form->frameGeometry().width() << " x " << Form->frameGeometry().height() << " on "
        << available.width() << " x " << available.height();
    EXPECT_GT(Grid().width(), 362);
    EXPECT_EQ(Form->GroupBox1()->y(), Grid().geometry().bottom() + 1 + 16);
    EXPECT_TRUE(Form->centralWidget()->rect().contains(Form->GroupBox1()->geometry()));
    Snap("window-maximised.png");
    // A key still moves the current cell, and the view follows it down the taller grid.
    PressKey("Page_Down");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Current() == (RowsShown() - 1) * 10; }, WaitMs)) << Current();
    DoubleClickTheTitle();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !Form->isMaximized() && Form->centralWidget()->size() == QSize(481, 359); }, WaitMs));
    EXPECT_EQ(RowsShown(), rows);
}

// The View menu's keys step the zoom; Ctrl with the wheel zooms around the pointer, the tile under it stays.
TEST_F(WindowOnADesktop, ZoomKeysAndCtrlWheel) {
    const struct {
        const char* Key;
        int Zoom;
    } keys[] = {{"ctrl+plus", 2}, {"ctrl+KP_Add", 3}, {"ctrl+minus", 2}, {"ctrl+plus", 3}, {"ctrl+KP_Subtract", 2},
                {"ctrl+alt+0", 1}};
    for (const auto& step : keys) {
        PressKey(step.Key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Grid().Zoom() == step.Zoom; }, WaitMs))
            << step.Key << ": zoom " << Grid().Zoom();
    }
    PressKey("ctrl+plus");
    PressKey("ctrl+plus");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().Zoom() == 3; }, WaitMs));
    // Fit the width: the largest zoom that shows the ten columns whole.
    PressKey("ctrl+alt+w");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().Zoom() == Grid().ZoomToFitColumns(); }, WaitMs))
        << Grid().Zoom();
    EXPECT_LE(Grid().CellRect(9, Grid().TopRow()).right(), Grid().viewport()->width() - 1);

    // Tile 12 under the pointer through two notches in and one out.
    ClickTile(12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Current() == 12; }, WaitMs));
    const int zoom = Grid().Zoom();
    const struct {
        int Button, Zoom;
    } notches[] = {{4, zoom + 1}, {4, zoom + 2}, {5, zoom + 1}};
    for (const auto& notch : notches) {
        ClickAt(*Grid().viewport(), Grid().viewport()->mapFromGlobal(QCursor::pos()), 1, notch.Button,
                QStringLiteral("ctrl"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Grid().Zoom() == notch.Zoom; }, WaitMs)) << Grid().Zoom();
        EXPECT_EQ(TileUnderThePointer(), 12);
        EXPECT_EQ(Current(), 12);
        EXPECT_EQ(Grid().Selection(), std::vector<int>{12});
    }
}

// A selection of ten, and a notch of the wheel each way: the view scrolls, the selection, the current tile
// and the panel stay.
TEST_F(WindowOnADesktop, TheWheelScrollsAndKeepsASelectionOfTen) {
    ClickTile(10);
    ClickTile(19, "shift");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().Selection() == Range(10, 19); }, WaitMs));
    const QString panel = Form->lblTileNo()->text();
    EXPECT_EQ(Str(panel), "編號: 10 - 19");
    const Qt::CheckState pass = Form->cbxCanPass()->checkState();
    const int top = Grid().TopRow();
    const QPoint over = CellCentre(15);
    for (const int button : {5, 4}) {
        ClickAt(*Grid().viewport(), over, 1, button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return button == 5 ? Grid().TopRow() > top : Grid().TopRow() == top; },
                                    WaitMs))
            << "top row " << Grid().TopRow();
        EXPECT_EQ(Grid().Selection(), Range(10, 19));
        EXPECT_EQ(Current(), 19);
        EXPECT_EQ(Form->lblTileNo()->text(), panel);
        EXPECT_EQ(Form->cbxCanPass()->checkState(), pass);
    }
    EXPECT_EQ(Grid().TopRow(), top);
    EXPECT_FALSE(Form->Modified());
}

// The keys 1 and 2 on the grid, with one tile and with several: a tick on one, written at the next
// selection; on several, the partly set flag set on all, then cleared, in steps that Undo takes back.
TEST_F(WindowOnADesktop, FlagKeysOnOneTileAndOnSeveral) {
    ClickTile(4);  // flags 0
    ASSERT_TRUE(QTest::qWaitFor([&] { return Current() == 4; }, WaitMs));
    PressKey("1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->cbxCanPass()->isChecked(); }, WaitMs));
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(Form->Tiles().GetAttr(4), 0) << "a tick on one tile waits for the next selection";
    PressKey("2");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->cbxTarget()->isChecked(); }, WaitMs));
    ClickTile(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->Tiles().GetAttr(4) == 3; }, WaitMs));

    ClickTile(23, "shift");  // flags 0, 1, 2, 3
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().Selection() == Range(20, 23); }, WaitMs));
    EXPECT_EQ(Form->cbxTarget()->checkState(), Qt::PartiallyChecked);
    const auto attrs = [&] {
        std::vector<int> bytes;
        for (int n = 20; n <= 23; ++n) bytes.push_back(Form->Tiles().GetAttr(n));
        return bytes;
    };
    const struct {
        const char* Key;
        std::vector<int> Attrs;
    } steps[] = {{"2", {2, 3, 2, 3}}, {"2", {0, 1, 0, 1}}, {"1", {1, 1, 1, 1}}, {"ctrl+z", {0, 1, 0, 1}},
                 {"ctrl+z", {2, 3, 2, 3}}, {"ctrl+z", {0, 1, 2, 3}}};
    for (const auto& step : steps) {
        PressKey(step.Key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return attrs() == step.Attrs; }, WaitMs))
            << step.Key << " left " << ::testing::PrintToString(attrs());
    }
    EXPECT_EQ(Form->Tiles().GetAttr(4), 3) << "Undo took back only the steps on the four tiles";
}

// Ctrl+G: a wrong number is explained in the dialog, where Enter does nothing; a good one selects its tile
// and shows it.
TEST_F(WindowOnADesktop, GoToTileWithABadAndAGoodNumber) {
    const auto dialog = [] { return ActiveModal<TGoToTileDlg>(); };
    const auto says = [&](const char* problem) {
        return [=] { return dialog() && dialog()->lblProblem->text() == QString::fromUtf8(problem); };
    };
    const auto fits = [&](const char* when) {
        for (const QString& problem : FitProblems(ShownTexts(*dialog()))) ADD_FAILURE() << when << ": " << Str(problem);
    };
    RunWithDialogs([] { PressKey("ctrl+g"); },
                   {{"the dialog, its field focused",
                     [&] { return dialog() && dialog()->edtTileNo->hasFocus(); },
                     [] { TypeText(QStringLiteral("12x")); }},
                    {"the letter explained", says("圖片編號只能有數字 0 到 9。"),
                     [&] {
                         EXPECT_FALSE(dialog()->Buttons->button(QDialogButtonBox::Ok)->isEnabled());
                         fits("a letter");
                         Snap("goto-bad-number.png");
                         PressKey("Return");
                         PressKey("BackSpace");
                         PressKey("BackSpace");
                         PressKey("BackSpace");
                         TypeText(QStringLiteral("300"));
                     }},
                    {"past the last tile explained, after Enter left the dialog up",
                     says("沒有這張圖片: 最後一張的編號是 299。"),
                     [&] {
                         fits("a number too large");
                         PressKey("Return");
                         PressKey("BackSpace");
                     }},
                    {"a good number", says(""),
                     [&] {
                         EXPECT_EQ(Str(dialog()->edtTileNo->text()), "30") << "Enter must not clear the field";
                         PressKey("ctrl+a");
                         TypeText(QStringLiteral("275"));
                     }},
                    {"275 typed", [&] { return dialog() && dialog()->edtTileNo->text() == QStringLiteral("275"); },
                     [] { PressKey("Return"); }}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Current() == 275; }, WaitMs)) << Current();
    EXPECT_EQ(Grid().Selection(), std::vector<int>{275});
    EXPECT_TRUE(Grid().viewport()->rect().contains(Grid().CellRect(5, 27)));
    EXPECT_EQ(Str(Form->lblTileNo()->text()), "編號: 275");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &Grid(); }, WaitMs));
}

// The status bar, turned on from the View menu by its keys, counts a tick at once and again after Undo; it
// adds its height under the designed client area.
TEST_F(WindowOnADesktop, StatusBarAfterATickAndAnUndo) {
    const int height = Form->height();
    PressKey("alt+v");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->V1->isVisible(); }, WaitMs));
    PressKey("s");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->statusBar()->isVisible(); }, WaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->height() == height + Form->statusBar()->height(); }, WaitMs))
        << Form->height() << " after " << height;
    EXPECT_EQ(Form->centralWidget()->size(), QSize(481, 359));
    EXPECT_EQ(Str(Status()), "300 張圖片    選取: 編號 0    縮放: 100%\n可以通過: 150    它是堆放箱子的目的點: 150");
    ClickTile(4);
    ClickAt(*Form->cbxCanPass(), QPoint(7, Form->cbxCanPass()->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status().contains(QStringLiteral("可以通過: 151")); }, WaitMs))
        << Str(Status());
    EXPECT_TRUE(Status().contains(QStringLiteral("選取: 編號 4")));
    Snap("status-bar-ticked.png");
    PressKey("ctrl+z");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status().contains(QStringLiteral("可以通過: 150")); }, WaitMs))
        << Str(Status());
    EXPECT_FALSE(Form->cbxCanPass()->isChecked());
    for (const QString& problem : FitProblems(ShownTexts(*Form))) ADD_FAILURE() << Str(problem);
}

// A right click on a tile outside the selection selects it and opens the grid's menu at the pointer, whose
// items do what the window's do; inside the selection the selection stays.
TEST_F(WindowOnADesktop, RightClickSelectsAndOpensTheGridMenu) {
    ClickTile(5, "", 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->GridMenu() && Form->GridMenu()->isVisible(); }, WaitMs));
    QMenu& menu = *Form->GridMenu();
    EXPECT_EQ(Grid().Selection(), std::vector<int>{5});
    EXPECT_EQ(Str(Form->lblTileNo()->text()), "編號: 5");
    EXPECT_TRUE(menu.geometry().contains(Grid().viewport()->mapToGlobal(CellCentre(5)) + QPoint(1, 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isActiveWindow() || QApplication::activePopupWidget() == &menu; },
                                WaitMs));
    Snap("grid-menu.png");
    const QRect item = menu.actionGeometry(Form->mnuToggleFlag[0]);
    ClickAt(menu, item.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->GridMenu(); }, WaitMs)) << "the menu stays";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->cbxCanPass()->isChecked(); }, WaitMs)) << "tile 5 passes";
    EXPECT_TRUE(Form->Modified());

    ClickTile(10);
    ClickTile(12, "shift");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().Selection() == Range(10, 12); }, WaitMs));
    ClickTile(11, "", 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->GridMenu() && Form->GridMenu()->isVisible(); }, WaitMs));
    EXPECT_EQ(Grid().Selection(), Range(10, 12));
    PressKey("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->GridMenu(); }, WaitMs));
    EXPECT_EQ(Grid().Selection(), Range(10, 12));
    EXPECT_EQ(Form->Tiles().GetAttr(5), 0) << "the tick was written when tile 10 was selected";
}

// Where a control draws in its parent: a label only where its text goes, the rest of it is empty.
QRect Drawn(const QWidget& widget) {
    auto* label = qobject_cast<const QLabel*>(&widget);
    if (!label || label->text().isEmpty() || label->wordWrap()) return widget.geometry();
    const QSize text = QFontMetrics(label->font()).size(0, label->text());
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, label->contentsRect())
        .translated(label->pos());
}

// Why the controls of the window do not all have their room: a text that does not fit or is missing from
// its face, a control that overlaps another or reaches out of the control it is in.
std::vector<std::string> RoomProblems(QWidget& window) {
    // A changed text is laid out once the event loop gets to it; one that never gets its room is told below.
    (void)QTest::qWaitFor([&] {
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (label->isVisible() && label->width() < label->sizeHint().width()) return false;
        return true;
    }, WaitMs);
    std::vector<std::string> problems;
    for (const QString& problem : FitProblems(ShownTexts(window))) problems.push_back(Str(problem));
    const auto name = [](const QWidget* w) {
        return Str(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    };
    const auto look = [&](auto& self, QWidget& parent) -> void {
        std::vector<QWidget*> shown;
        for (QObject* object : parent.children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow() || !child->isVisibleTo(&window)) continue;
            if (!parent.rect().contains(child->geometry()))
                problems.push_back(name(child) + " reaches out of " + name(&parent));
            for (const QWidget* other : shown)
                if (Drawn(*other).intersects(Drawn(*child))) problems.push_back(name(child) + " overlaps " + name(other));
            shown.push_back(child);
            self(self, *child);
        }
    };
    look(look, window);
    return problems;
}

// In each language, as the program starts in it.
class WindowRoomOnADesktop : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!OnXServer()) GTEST_SKIP() << "needs an X server with a window manager (tests/support/xserver.sh)";
        UseLanguage(QString::fromLatin1(GetParam()));
        QApplication::setApplicationName(ApplicationTitleText());
    }
    void TearDown() override {
        UseLanguage(QString::fromLatin1(SourceLanguage));
        QApplication::setApplicationName(ApplicationTitleText());
    }
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/korrabin-room-XXXXXX")};
};

// With the status bar, the marks and a range of tiles at the designed size and maximised, then with an
// import's note in the bar alone: every text has its room and no control overlaps another.
TEST_P(WindowRoomOnADesktop, NothingOverlapsOrIsCut) {
    const QString archive = Dir.filePath(QStringLiteral("level.TIA")), sheet = Dir.filePath(QStringLiteral("sheet.bmp"));
    WriteArchive<TTerrTiles>(archive, 30);
    WriteSheetRows(sheet, 31);
    TMainForm form;
    form.OpenArgument(archive);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, WaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(form); }, WaitMs)) << "no frame";
    form.mnuShowStatusBar->trigger();
    form.mnuShowMarks->trigger();
    form.grdPreview->SelectCells({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.statusBar()->isVisible(); }, WaitMs));
    const std::string language = GetParam();
    const QSize designed(481, 359);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.centralWidget()->size() == designed; }, WaitMs))
        << "client " << form.centralWidget()->width() << " x " << form.centralWidget()->height();
    for (const std::string& problem : RoomProblems(form)) ADD_FAILURE() << "designed size: " << problem;
    Snap(("room-" + language + "-designed.png").c_str());

    const auto doubleClickTheTitle = [&] {
        const QRect frame = form.frameGeometry(), client = form.geometry();
        ClickAt(form, form.mapFromGlobal(QPoint(frame.left() + frame.width() / 3, (frame.top() + client.top()) / 2)),
                2);
    };
    doubleClickTheTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isMaximized() && Filled(form); }, WaitMs))
        << "frame " << form.frameGeometry().width() << " x " << form.frameGeometry().height();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.centralWidget()->width() > 481; }, WaitMs));
    for (const std::string& problem : RoomProblems(form)) ADD_FAILURE() << "maximised: " << problem;
    Snap(("room-" + language + "-maximised.png").c_str());

    doubleClickTheTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isMaximized() && form.centralWidget()->size() == designed; },
                                WaitMs));
    form.mnuShowStatusBar->trigger();
    form.ImportFile(sheet);
    auto* note = form.statusBar()->findChild<QLabel*>(QStringLiteral("lblImportNote"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return note && note->isVisible() && !note->text().isEmpty(); }, WaitMs))
        << "the import's note";
    for (const std::string& problem : RoomProblems(form)) ADD_FAILURE() << "the import's note: " << problem;
    Snap(("room-" + language + "-note.png").c_str());
    form.hide();
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowRoomOnADesktop, ::testing::Values("zh_TW", "en", "zh_CN"));

}  // namespace
