#include "mainform.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <algorithm>
#include <QUndoStack>
#include <vector>

#include "drawgrid.h"
#include "gotodlg.h"
#include "guard.h"
#include "importnote.h"
#include "settings.h"
#include "statusline.h"

// The window's menus: File and Help, Edit with the history and the selection commands, View.

namespace {
QAction* MakeItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(keys);
    return item;
}

// The flag keys, as the boxes are numbered.
constexpr Qt::Key FlagKeys[FlagCount] = {Qt::Key_1, Qt::Key_2};
}  // namespace

void TMainForm::CreateMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));

    F1 = bar->addMenu(tr("檔案(&F)"));
    F1->setObjectName(QStringLiteral("F1"));
    mnuNew = MakeItem(F1, "mnuNew", tr("開新檔案(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpen = MakeItem(F1, "mnuOpen", tr("開啟舊檔(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    F1->addSeparator()->setObjectName(QStringLiteral("N3"));
    mnuSave = MakeItem(F1, "mnuSave", tr("儲存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSave->setProperty("Tag", 0);
    mnuSaveAs = MakeItem(F1, "mnuSaveAs", tr("另儲新檔(&A)..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    mnuSaveAs->setProperty("Tag", 1);
    F1->addSeparator()->setObjectName(QStringLiteral("N1"));
    mnuImport = MakeItem(F1, "mnuImport", tr("匯入圖檔(&I)..."), QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuReimport = MakeItem(F1, "mnuReimport", tr("重新匯入圖檔(&E)"));
    F1->addSeparator()->setObjectName(QStringLiteral("N2"));
    mnuRecent = F1->addMenu(tr("最近開啟的檔案(&R)"));
    mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
    FRecent = new TRecentFiles(*mnuRecent);
    FRecent->OnOpen = [this](const QString& path) { Guard([&] { OpenRecent(path); }); };
    mnuExit = MakeItem(F1, "mnuExit", tr("結束(&X)"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    H1 = bar->addMenu(tr("說明(&H)"));
    H1->setObjectName(QStringLiteral("H1"));
    mnuAbout = MakeItem(H1, "mnuAbout", tr("關於(&A)"));

    Handle(mnuNew, &TMainForm::mnuNewClick);
    Handle(mnuOpen, &TMainForm::mnuOpenClick);
    Handle(mnuSave, &TMainForm::mnuSaveClick);
    Handle(mnuSaveAs, &TMainForm::mnuSaveClick);
    Handle(mnuImport, &TMainForm::mnuImportClick);
    Handle(mnuReimport, &TMainForm::mnuReimportClick);
    Handle(mnuExit, &TMainForm::mnuExitClick);
    Handle(mnuAbout, &TMainForm::mnuAboutClick);
}

void TMainForm::Handle(QAction* item, void (TMainForm::*handler)(QObject*)) {
    connect(item, &QAction::triggered, this, [this, item, handler] { Guard([&] { (this->*handler)(item); }); });
}

// The Edit menu, between File and Help.
void TMainForm::CreateEditMenu() {
    E1 = new QMenu(tr("編輯(&E)"), this);
    E1->setObjectName(QStringLiteral("E1"));
    menuBar()->insertMenu(H1->menuAction(), E1);
    mnuUndo = MakeItem(E1, "mnuUndo", tr("復原(&U)"));
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = MakeItem(E1, "mnuRedo", tr("重做(&R)"));
    mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    E1->addSeparator()->setObjectName(QStringLiteral("N4"));
    mnuSelectAll = MakeItem(E1, "mnuSelectAll", tr("全選(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A));
    // Captioned after the current kind's boxes by UpdateView.
    mnuSelectFlag[0] = MakeItem(E1, "mnuSelectFlag0", QString(), QKeySequence(Qt::CTRL | Qt::Key_1));
    mnuSelectFlag[0]->setProperty("Tag", 0);
    mnuSelectFlag[1] = MakeItem(E1, "mnuSelectFlag1", QString(), QKeySequence(Qt::CTRL | Qt::Key_2));
    mnuSelectFlag[1]->setProperty("Tag", 1);
    mnuSelectNoFlag = MakeItem(E1, "mnuSelectNoFlag", tr("選取沒有屬性的圖片"), QKeySequence(Qt::CTRL | Qt::Key_0));
    E1->addSeparator()->setObjectName(QStringLiteral("N5"));
    // Captioned after the boxes by UpdateView, which shows the key. The plain keys belong to the grid alone
    // (in a box a digit is no tick, in an open menu it picks an item), so they are the grid's own actions.
    for (int i = 0; i < FlagCount; ++i) {
        mnuToggleFlag[i] = MakeItem(E1, i == 0 ? "mnuToggleFlag0" : "mnuToggleFlag1", QString());
        mnuToggleFlag[i]->setProperty("Tag", i);
        Handle(mnuToggleFlag[i], &TMainForm::mnuToggleFlagClick);
        auto* key = new QAction(grdPreview);
        key->setShortcut(FlagKeys[i]);
        key->setShortcutContext(Qt::WidgetShortcut);
        key->setProperty("Tag", i);
        grdPreview->addAction(key);
        Handle(key, &TMainForm::mnuToggleFlagClick);
    }
    E1->addSeparator()->setObjectName(QStringLiteral("N6"));
    mnuGoToTile = MakeItem(E1, "mnuGoToTile", tr("移至圖片(&G)..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Handle(mnuGoToTile, &TMainForm::mnuGoToTileClick);
    Handle(mnuUndo, &TMainForm::mnuUndoClick);
    Handle(mnuRedo, &TMainForm::mnuRedoClick);
    Handle(mnuSelectAll, &TMainForm::mnuSelectAllClick);
    Handle(mnuSelectFlag[0], &TMainForm::mnuSelectFlagClick);
    Handle(mnuSelectFlag[1], &TMainForm::mnuSelectFlagClick);
    Handle(mnuSelectNoFlag, &TMainForm::mnuSelectNoFlagClick);
    UpdateEditMenu();
}

// "復原(&U) 匯入圖檔": the item says what it would undo or redo.
void TMainForm::UpdateEditMenu() {
    const auto caption = [](const QString& item, const QString& what) {
        return what.isEmpty() ? item : tr("%1 %2", "the Undo or Redo item, then the step it takes").arg(item, what);
    };
    // Ticks not yet written back are the newest change: undo takes them first, and they end the redo steps.
    const QUndoStack& history = FDocument->History();
    const bool pending = FPanel->PanelPending();
    mnuUndo->setEnabled(pending || FDocument->CanUndo());
    mnuUndo->setText(caption(tr("復原(&U)"), pending ? FPanel->PanelChangeText() : FDocument->UndoText()));
    mnuRedo->setEnabled(!pending && history.canRedo());
    mnuRedo->setText(caption(tr("重做(&R)"), mnuRedo->isEnabled() ? history.redoText() : QString()));
}

// The View menu, between Edit and Help.
void TMainForm::CreateViewMenu() {
    V1 = new QMenu(tr("檢視(&V)"), this);
    V1->setObjectName(QStringLiteral("V1"));
    menuBar()->insertMenu(H1->menuAction(), V1);
    mnuShowMarks = MakeItem(V1, "mnuShowMarks", tr("顯示屬性標記(&M)"), QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuShowMarks->setCheckable(true);
    mnuShowMarks->setChecked(EditorSettings()->value(ShowMarksKey, false).toBool());
    grdPreview->SetOutlineCurrent(mnuShowMarks->isChecked());
    Handle(mnuShowMarks, &TMainForm::mnuShowMarksClick);
    V1->addSeparator()->setObjectName(QStringLiteral("N7"));
    // Ctrl+0 selects the tiles without flags, so 100 % takes Ctrl+Alt+0.
    mnuZoomIn = MakeItem(V1, "mnuZoomIn", tr("放大(&I)"), QKeySequence::ZoomIn);
    // Ctrl and the key that has "+" over "=", without Shift, as most programs take it too.
    mnuZoomIn->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    mnuZoomOut = MakeItem(V1, "mnuZoomOut", tr("縮小(&O)"), QKeySequence::ZoomOut);
    mnuZoomReset = MakeItem(V1, "mnuZoomReset", tr("實際大小 100%(&R)"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0));
    mnuZoomFit = MakeItem(V1, "mnuZoomFit", tr("符合寬度(&W)"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    Handle(mnuZoomIn, &TMainForm::mnuZoomInClick);
    Handle(mnuZoomOut, &TMainForm::mnuZoomOutClick);
    Handle(mnuZoomReset, &TMainForm::mnuZoomResetClick);
    Handle(mnuZoomFit, &TMainForm::mnuZoomFitClick);
    V1->addSeparator()->setObjectName(QStringLiteral("N8"));
    mnuShowStatusBar = MakeItem(V1, "mnuShowStatusBar", tr("狀態列(&S)"));
    mnuShowStatusBar->setCheckable(true);
    Handle(mnuShowStatusBar, &TMainForm::mnuShowStatusBarClick);
    UpdateZoomMenu();
}

void TMainForm::mnuShowMarksClick(QObject*) {
    EditorSettings()->setValue(ShowMarksKey, mnuShowMarks->isChecked());
    grdPreview->SetOutlineCurrent(mnuShowMarks->isChecked());
    grdPreview->InvalidateGrid();
}

void TMainForm::UpdateZoomMenu() {
    mnuZoomIn->setEnabled(grdPreview->Zoom() < TDrawGrid::MaxZoom);
    mnuZoomOut->setEnabled(grdPreview->Zoom() > TDrawGrid::MinZoom);
    mnuZoomReset->setEnabled(grdPreview->Zoom() != 1);
}

void TMainForm::mnuZoomInClick(QObject*) { grdPreview->SetZoom(grdPreview->Zoom() + 1); }

void TMainForm::mnuZoomOutClick(QObject*) { grdPreview->SetZoom(grdPreview->Zoom() - 1); }

void TMainForm::mnuZoomResetClick(QObject*) { grdPreview->SetZoom(1); }

void TMainForm::mnuZoomFitClick(QObject*) { grdPreview->SetZoom(grdPreview->ZoomToFitColumns()); }

void TMainForm::mnuShowStatusBarClick(QObject*) {
    const bool on = mnuShowStatusBar->isChecked();
    EditorSettings()->setValue(StatusBarKey, on);
    lblStatusCounts->setVisible(on);
    UpdateStatusBar();
    ShowStatusBar(on || FNote->Showing());
}

// Shown, the bar adds its height to the window, hidden it takes it back, and a note coming or going in it
// changes the window by as much: the client area keeps its size. A maximised window keeps its size instead,
// and one not shown yet takes its size when it is.
void TMainForm::ShowStatusBar(bool on) {
    const int client = centralWidget()->height();
    statusBar()->setVisible(on);
    if (!isVisible() || isMaximized() || isFullScreen()) return;
    // The note's label shown or hidden inside the bar asks its layouts again only through posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout()->activate();
    if (const int change = client - centralWidget()->height()) resize(width(), height() + change);
}

void TMainForm::UpdateStatusBar() {
    if (!lblStatusCounts || !mnuShowStatusBar->isChecked()) return;
    lblStatusCounts->setText(TStatusLine::Text(
        Tiles(), [this](int n) { return FPanel->ShownFlags(n); }, grdPreview->Selection(), grdPreview->Zoom()));
}

void TMainForm::mnuToggleFlagClick(QObject* Sender) { FPanel->ToggleFlag(Sender->property("Tag").toInt()); }

void TMainForm::mnuGoToTileClick(QObject*) {
    if (Tiles().Count() == 0) return;
    TGoToTileDlg dialog(this, Tiles().Count());
    if (ShowModal(dialog) != QDialog::Accepted) return;
    const int n = dialog.TileNumber();
    // Checked again: the dialog's answer may come from elsewhere than its field.
    if (!TGoToTileDlg::Problem(QString::number(n), Tiles().Count()).isEmpty()) return;
    grdPreview->SelectCells({n});
}

// A right click on a tile outside the selection first selects it as a click does; elsewhere the selection
// stays. The menu holds the window's own items, so it does what they do.
void TMainForm::ShowGridMenu(const QPoint& viewportPoint) {
    int col = 0, row = 0;
    if (grdPreview->MouseToCell(viewportPoint, col, row) && !grdPreview->IsSelected(col, row) &&
        TileAt(*grdPreview, col, row) < Tiles().Count())
        grdPreview->SelectCells({TileAt(*grdPreview, col, row)});
    if (FGridMenu) FGridMenu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuGrid"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(font());
    menu->addActions({mnuToggleFlag[0], mnuToggleFlag[1]});
    menu->addSeparator();
    menu->addActions({mnuSelectFlag[0], mnuSelectFlag[1], mnuSelectNoFlag});
    menu->addSeparator();
    menu->addAction(mnuGoToTile);
    menu->addSeparator();
    menu->addActions({mnuZoomIn, mnuZoomOut, mnuZoomReset, mnuZoomFit});
    FGridMenu = menu;
    menu->popup(grdPreview->viewport()->mapToGlobal(viewportPoint));
}

void TMainForm::mnuSelectAllClick(QObject*) {
    SelectTiles([](std::uint8_t) { return true; });
}

void TMainForm::mnuSelectFlagClick(QObject* Sender) {
    const std::uint8_t bit = Tiles().Kind().Flags[Sender->property("Tag").toInt()].Bit;
    SelectTiles([bit](std::uint8_t flags) { return (flags & bit) != 0; });
}

void TMainForm::mnuSelectNoFlagClick(QObject*) {
    SelectTiles([](std::uint8_t flags) { return flags == 0; });
}

// The ticks pending on the current tile count: they are written back before the tiles are looked at.
void TMainForm::SelectTiles(const std::function<bool(std::uint8_t flags)>& test) {
    FPanel->CommitPanel();
    std::vector<int> tiles;
    for (int n = 0; n < Tiles().Count(); ++n)
        if (test(Tiles().GetAttr(n) & FlagMask)) tiles.push_back(n);
    if (!grdPreview->SelectCells(tiles)) FPanel->SayNothingSelected();
}
