#include "mainform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QUndoStack>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "about.h"
#include "drawgrid.h"
#include "formstyle.h"
#include "guard.h"
#include "history.h"
#include "kinddlg.h"
#include "language.h"
#include "screen.h"
#include "paths.h"
#include "settings.h"

namespace {
constexpr int ClientWidth = 481;
constexpr int ClientHeight = 359;
constexpr int MinGridRows = 10;

QAction* MakeItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(keys);
    return item;
}

// The file name the caption and the question show.
QString ShownName(const QString& fileName) { return fileName.isEmpty() ? TMainForm::tr("Untitled") : fileName; }

const QString ShowMarksKey = QStringLiteral("View/ShowMarks");

}  // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("MainForm"));
    ApplyFormLook(*this);
    FHistory = new QUndoStack(this);
    CreateControls();
    CreateMenu();
    CreateEditMenu();
    CreateViewMenu();
    // The menus are windows of their own, which the form's font does not reach by itself.
    for (QMenu* menu : {F1, E1, V1, H1, mnuRecent}) menu->setFont(font());
    // The client area keeps its size; the window is as large as it and the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    PlaceFrame(*this, QPoint(197, 176));
    setAcceptDrops(true);
    Guard([this] { FormCreate(this); });
}

// The stack, a child, goes after the set: it must no longer report to this window as it clears.
TMainForm::~TMainForm() { FHistory->disconnect(this); }

void TMainForm::CreateControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    Label1 = MakeLabel(client, "Label1", tr("圖片數目:"), {9, 17, 86, 18});
    lblTileNum = MakeLabel(client, "lblTileNum", QStringLiteral("lblTileNum"), {104, 19, 121, 15});
    Label3 = MakeLabel(client, "Label3", tr("種類:"), {9, 51, 86, 19});
    lblTileKind = MakeLabel(client, "lblTileKind", QString(), {103, 51, 267, 19});
    Label2 = MakeLabel(client, "Label2", tr("圖片預覽:"), {9, 94, 104, 19});

    grdPreview = new TDrawGrid(client);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    grdPreview->setGeometry(103, 94, 362, 121);
    QPalette gridColours = grdPreview->palette();
    gridColours.setColor(QPalette::Button, ToQColor(clBtnFace));
    grdPreview->setPalette(gridColours);
    grdPreview->OnDrawCell = [this](int col, int row, QPainter& canvas, const QRect& rect) {
        grdPreviewDrawCell(grdPreview, col, row, canvas, rect);
    };
    grdPreview->OnSelectCell = [this](int col, int row, bool& canSelect) {
        grdPreviewSelectCell(grdPreview, col, row, canSelect);
    };
    grdPreview->OnSelectionChange = [this] { grdPreviewSelectionChange(grdPreview); };
    grdPreview->OnCellHint = [this](int col, int row) { return grdPreviewCellHint(col, row); };
    // What a handler lets out during a mouse, key, wheel or paint event ends in the error box, as it
    // would from a menu command; the grid counts the request as refused.
    grdPreview->OnHandlerError = [](std::exception_ptr error) { Guard([&] { std::rethrow_exception(error); }); };

    Label4 = MakeLabel(client, "Label4", tr("圖片屬性:"), {9, 231, 104, 19});

    // The attribute panel makes its controls; the window holds them as its own.
    FPanel = std::make_unique<TFlagPanel>(client, *grdPreview, FTiles, *FHistory);
    FPanel->OnChange = [this] {
        UpdateEditMenu();
        // The marks show a tick at once, before it is written back.
        if (mnuShowMarks && mnuShowMarks->isChecked()) grdPreview->InvalidateGrid();
    };
    GroupBox1 = FPanel->GroupBox1;
    lblTileNo = FPanel->lblTileNo;
    nbkTileAttr = FPanel->nbkTileAttr;
    cbxCanPass = FPanel->cbxCanPass;
    cbxTarget = FPanel->cbxTarget;
    cbxCanMove = FPanel->cbxCanMove;
    cbxSource = FPanel->cbxSource;
}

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
    Handle(mnuExit, &TMainForm::mnuExitClick);
    Handle(mnuAbout, &TMainForm::mnuAboutClick);
}

void TMainForm::Handle(QAction* item, void (TMainForm::*handler)(QObject*)) {
    connect(item, &QAction::triggered, this, [this, item, handler] { Guard([&] { (this->*handler)(item); }); });
}

std::unique_ptr<QFileDialog> TMainForm::NewFileDialog(TFileDialogKind kind) {
    return FFileDialogs.NewFileDialog(kind, this);
}

int TMainForm::ExecuteModal(QDialog& dialog) { return dialog.exec(); }

int TMainForm::ShowModal(QDialog& dialog) {
    const QPointer<QWidget> focus = focusWidget();
    // Placed over the window, which may lie near an edge of a small screen.
    KeepOnScreen(dialog);
    const int result = ExecuteModal(dialog);
    // The window system may have given the activation elsewhere while the dialog was up (or, for a
    // dialog closed by a click, to nothing at all); take it back so the first key reaches the grid.
    activateWindow();
    if (focus && focus->isVisible()) focus->setFocus(Qt::OtherFocusReason);
    return result;
}

bool TMainForm::ExecuteFileDialog(TFileDialogKind kind, QString& path) {
    const std::unique_ptr<QFileDialog> dialog = NewFileDialog(kind);
    const bool accepted = ShowModal(*dialog) == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    return FFileDialogs.Remember(kind, *dialog, accepted, path);
}

void TMainForm::FormCreate(QObject*) {
    NewTiles<TTerrTiles>();
    grdPreview->SetColCount(FTiles->ColCount());
    UpdateView();
}

void TMainForm::UpdateView() {
    setWindowTitle(tr("%1 - %2").arg(QGuiApplication::applicationDisplayName(), ShownName(FFileName)));
    // The notebook's pages are in the order of the table of kinds.
    nbkTileAttr->setCurrentIndex(KindIndex(FTiles->Kind()));
    lblTileNum->setText(QString::number(FTiles->Count()));
    lblTileKind->setText(CoreText("TileKinds", FTiles->Kind().ShownName));
    const bool hasTiles = FTiles->Count() != 0;
    mnuSave->setEnabled(hasTiles);
    mnuSaveAs->setEnabled(hasTiles);
    for (int i = 0; i < 2; ++i)
        mnuSelectFlag[i]->setText(tr("選取「%1」的圖片").arg(CoreText("TileKinds", FTiles->Kind().Flags[i].Caption)));
    grdPreview->SetRowCount(std::max(MinGridRows, FTiles->RowCount()));
    grdPreview->InvalidateGrid();
}

void TMainForm::mnuNewClick(QObject*) {
    if (!CanDiscardChanges()) return;
    TTileKindDlg dialog(this);
    if (ShowModal(dialog) != mrOk) return;
    if (dialog.rgpTileKind->ItemIndex() != 0)
        NewTiles<TItemTiles>();
    else
        NewTiles<TTerrTiles>();
    UpdateView();
    FPanel->LoadPanelFromNewSet();
}

void TMainForm::mnuOpenClick(QObject*) {
    if (!CanDiscardChanges()) return;
    QString path;
    if (!ExecuteFileDialog(fdOpen, path)) return;
    OpenFile(path);
}

void TMainForm::OpenFile(const QString& path) {
    // The old set goes first; when both attempts fail, an empty item set stays, never a half-loaded one
    // that Save could write over the archive opened before.
    NewTiles<TItemTiles>();
    try {
        // Looked at before reading: a write that comes between is then taken for a change, not missed.
        const TDiskStamp stamp = TDiskStamp::Of(path);
        FTiles = OpenTiles(FilePath(path));
        FFileName = path;
        RememberDisk(stamp);
        FRecent->Add(path);
    } catch (...) {
        UpdateView();
        FPanel->LoadPanelFromNewSet();
        throw;
    }
    UpdateView();
    FPanel->LoadPanelFromNewSet();
}

// A file that no longer opens shows Open's error and leaves the list.
void TMainForm::OpenRecent(const QString& path) {
    if (!CanDiscardChanges()) return;
    try {
        OpenFile(path);
    } catch (...) {
        FRecent->Remove(path);
        throw;
    }
}

// A relative path is taken from the working directory and kept absolute, as the dialog would give it, so
// the caption and a later Save name the file that was opened.
void TMainForm::OpenArgument(const QString& path) {
    Guard([&] { OpenFile(QFileInfo(path).absoluteFilePath()); });
}

// The path becomes the current one only once the archive is written: after a failed Save As the
// caption still names the current path, and a later Save goes there (or asks, when there is none).
void TMainForm::mnuSaveClick(QObject* Sender) {
    QString path = FFileName;
    if (Sender->property("Tag").toInt() == 1 || path.isEmpty()) {
        if (!ExecuteFileDialog(fdSave, path)) return;
    }
    if (!MayWriteOver(path)) return;
    // Ticks made since the last selection belong in the file too.
    FPanel->CommitPanel();
    FTiles->SaveToFile(FilePath(path));
    FFileName = path;
    RememberDisk(TDiskStamp::Of(path));
    FRecent->Add(path);
    MarkSaved();
    UpdateView();
}

void TMainForm::mnuImportClick(QObject*) {
    QString path;
    if (!ExecuteFileDialog(fdOpenPicture, path)) return;
    ImportFile(path);
}

void TMainForm::ImportFile(const QString& path) {
    auto before = std::make_unique<TTilesState>(*FTiles);
    const bool changedBefore = FChangedOutsideHistory || !FHistory->isClean();
    const bool hadTile = CurrentTile(*grdPreview) < FTiles->Count();
    // The refresh may drop the grid back to one cell, so the panel's choice cannot ask the grid afterwards.
    const bool severalSelected = grdPreview->SelectedCount() > 1;
    try {
        FTiles->ImportBitmap(FilePath(path));
    } catch (...) {
        // What the failed import left in the set cannot be undone, nor can the steps before it.
        ForgetHistory();
        FChangedOutsideHistory = changedBefore || !before->SameAs(*FTiles);
        throw;
    }
    FHistory->push(new TImportChange(*FTiles, std::move(before), tr("匯入圖檔")));
    UpdateView();
    FPanel->PanelAfterImport(hadTile, severalSelected);
}

TMainForm::TDropKind TMainForm::DropKind(const QMimeData* data, QString* path) {
    if (!data || !data->hasUrls() || data->urls().size() != 1) return TDropKind::None;
    const QUrl url = data->urls().first();
    if (!url.isLocalFile()) return TDropKind::None;
    const QString file = url.toLocalFile();
    const QString suffix = QFileInfo(file).suffix();
    TDropKind kind = TDropKind::None;
    if (suffix.compare(QLatin1String("tia"), Qt::CaseInsensitive) == 0)
        kind = TDropKind::Archive;
    else if (suffix.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0 ||
             suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        kind = TDropKind::Picture;
    if (path) *path = file;
    return kind;
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (DropKind(event->mimeData()) != TDropKind::None) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    QString path;
    const TDropKind kind = DropKind(event->mimeData(), &path);
    if (kind == TDropKind::None) return;
    event->acceptProposedAction();
    // After the drop has finished, so an error box does not hold up the program the file came from.
    QMetaObject::invokeMethod(
        this,
        [this, kind, path] {
            Guard([&] {
                if (kind != TDropKind::Archive)
                    ImportFile(path);
                else if (CanDiscardChanges())
                    OpenFile(path);
            });
        },
        Qt::QueuedConnection);
}

void TMainForm::mnuExitClick(QObject*) { close(); }

void TMainForm::mnuAboutClick(QObject*) {
    TAboutBox box(this);
    ShowModal(box);
}

// A plain copy of the tile's block out of the one sheet; only that block is converted.
void TMainForm::grdPreviewDrawCell(QObject*, int ACol, int ARow, QPainter& Canvas, const QRect& Rect) {
    const int n = TileAt(*grdPreview, ACol, ARow);
    if (n < FTiles->Count()) {
        Canvas.setCompositionMode(QPainter::CompositionMode_Source);
        Canvas.drawImage(Rect.topLeft(), BlockToQImage(FTiles->Bitmap().Image(), TTiles::TileX(n), TTiles::TileY(n),
                                                       TileSize, TileSize));
        if (mnuShowMarks->isChecked()) DrawMarks(Canvas, Rect, FPanel->ShownFlags(n));
    } else {
        Canvas.fillRect(Rect, Qt::black);
    }
}

// The boxes are a working copy of the current tile's flags: every request commits them, whether the
// proposed cell is taken or not. A taken cell is shown alone until the grid says what it selected.
void TMainForm::grdPreviewSelectCell(QObject*, int ACol, int ARow, bool& CanSelect) {
    FPanel->LeaveTile();
    const int n = TileAt(*grdPreview, ACol, ARow);
    if (n < FTiles->Count())
        FPanel->ShowTile(n);
    else
        CanSelect = false;
}

void TMainForm::grdPreviewSelectionChange(QObject*) { FPanel->ShowSelection(); }

// Outlined twice, dark inside light, so a mark stands out on a dark tile and a light one alike; the
// rest of the cell shows the tile.
void TMainForm::DrawMarks(QPainter& canvas, const QRect& rect, std::uint8_t flags) const {
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < FlagCount; ++i) {
        if (!(flags & FTiles->Kind().Flags[i].Bit)) continue;
        const TFlagMark& look = FlagMarks[i];
        const QRectF place = QRectF(look.X, look.Y, look.Width, look.Height).translated(rect.topLeft());
        for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.5}}) {
            canvas.setPen(QPen(colour, width));
            canvas.setBrush(QColor(look.Red, look.Green, look.Blue));
            if (look.Round)
                canvas.drawEllipse(place);
            else
                canvas.drawRect(place);
        }
    }
}

QString TMainForm::grdPreviewCellHint(int ACol, int ARow) const {
    const int n = TileAt(*grdPreview, ACol, ARow);
    if (n >= FTiles->Count()) return {};
    QStringList flags;
    for (const TFlagInfo& flag : FTiles->Kind().Flags)
        if (FPanel->ShownFlags(n) & flag.Bit) flags << CoreText("TileKinds", flag.Caption);
    const QString tile = tr("編號 %1").arg(n);
    return flags.isEmpty() ? tile : tile + QStringLiteral(": ") + flags.join(tr("、"));
}

void TMainForm::cbxAttrClick(QObject* Sender) { FPanel->cbxAttrClick(Sender); }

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
    Handle(mnuUndo, &TMainForm::mnuUndoClick);
    Handle(mnuRedo, &TMainForm::mnuRedoClick);
    Handle(mnuSelectAll, &TMainForm::mnuSelectAllClick);
    Handle(mnuSelectFlag[0], &TMainForm::mnuSelectFlagClick);
    Handle(mnuSelectFlag[1], &TMainForm::mnuSelectFlagClick);
    Handle(mnuSelectNoFlag, &TMainForm::mnuSelectNoFlagClick);
    connect(FHistory, &QUndoStack::indexChanged, this, [this] { UpdateEditMenu(); });
    connect(FHistory, &QUndoStack::cleanChanged, this, [this] { UpdateEditMenu(); });
    UpdateEditMenu();
}

// "復原(&U) 匯入圖檔": the item says what it would undo or redo.
void TMainForm::UpdateEditMenu() {
    if (!mnuUndo) return;
    const auto caption = [](const QString& item, const QString& what) {
        return what.isEmpty() ? item : tr("%1 %2", "the Undo or Redo item, then the step it takes").arg(item, what);
    };
    // Ticks not yet written back are the newest change: undo takes them first, and they end the redo steps.
    const bool pending = FTiles && FPanel->PanelPending();
    mnuUndo->setEnabled(pending || FHistory->canUndo());
    mnuUndo->setText(caption(tr("復原(&U)"), pending ? FPanel->PanelChangeText() : FHistory->undoText()));
    mnuRedo->setEnabled(!pending && FHistory->canRedo());
    mnuRedo->setText(caption(tr("重做(&R)"), mnuRedo->isEnabled() ? FHistory->redoText() : QString()));
}

// The View menu, between Edit and Help.
void TMainForm::CreateViewMenu() {
    V1 = new QMenu(tr("檢視(&V)"), this);
    V1->setObjectName(QStringLiteral("V1"));
    menuBar()->insertMenu(H1->menuAction(), V1);
    mnuShowMarks = MakeItem(V1, "mnuShowMarks", tr("顯示屬性標記(&M)"), QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuShowMarks->setCheckable(true);
    mnuShowMarks->setChecked(EditorSettings()->value(ShowMarksKey, false).toBool());
    Handle(mnuShowMarks, &TMainForm::mnuShowMarksClick);
}

void TMainForm::mnuShowMarksClick(QObject*) {
    EditorSettings()->setValue(ShowMarksKey, mnuShowMarks->isChecked());
    grdPreview->InvalidateGrid();
}

void TMainForm::mnuSelectAllClick(QObject*) {
    SelectTiles([](std::uint8_t) { return true; });
}

void TMainForm::mnuSelectFlagClick(QObject* Sender) {
    const std::uint8_t bit = FTiles->Kind().Flags[Sender->property("Tag").toInt()].Bit;
    SelectTiles([bit](std::uint8_t flags) { return (flags & bit) != 0; });
}

void TMainForm::mnuSelectNoFlagClick(QObject*) {
    SelectTiles([](std::uint8_t flags) { return flags == 0; });
}

// The ticks pending on the current tile count: they are written back before the tiles are looked at.
void TMainForm::SelectTiles(const std::function<bool(std::uint8_t flags)>& test) {
    FPanel->CommitPanel();
    std::vector<int> tiles;
    for (int n = 0; n < FTiles->Count(); ++n)
        if (test(FTiles->GetAttr(n) & TFlagPanel::FlagBits)) tiles.push_back(n);
    if (!grdPreview->SelectCells(tiles)) FPanel->SayNothingSelected();
}

void TMainForm::ForgetHistory() {
    FHistory->clear();
    FChangedOutsideHistory = false;
}

void TMainForm::MarkSaved() {
    FHistory->setClean();
    FChangedOutsideHistory = false;
    UpdateEditMenu();
}

// Save stays disabled for a set without tiles: there is nothing it could keep, and nothing to ask about.
bool TMainForm::Modified() const {
    return FTiles->Count() != 0 && (FChangedOutsideHistory || !FHistory->isClean() || FPanel->PanelPending());
}

void TMainForm::mnuUndoClick(QObject*) {
    FPanel->CommitPanel();
    if (!FHistory->canUndo()) return;
    FHistory->undo();
    AfterHistoryStep();
}

void TMainForm::mnuRedoClick(QObject*) {
    if (FPanel->PanelPending() || !FHistory->canRedo()) return;
    FHistory->redo();
    AfterHistoryStep();
}

// The panel first mirrors the set again, so that a grid whose row count the refresh changes writes back
// nothing stale; then it follows the current cell the grid may have moved.
void TMainForm::AfterHistoryStep() {
    FPanel->ShowSelection();
    UpdateView();
    FPanel->ShowSelection();
}

// Save runs as the menu's Save does, asking for a name when there is none; only a save that happened
// lets the command go on. A failed one goes on to the error box like any failed Save.
bool TMainForm::CanDiscardChanges() {
    if (!Modified()) return true;
    const std::unique_ptr<QMessageBox> question =
        NewQuestion("dlgSaveChanges", tr("要儲存對 %1 所做的變更嗎？").arg(ShownName(FFileName)),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QMessageBox& box = *question;
    box.button(QMessageBox::Save)->setText(tr("儲存(&S)"));
    box.button(QMessageBox::Discard)->setText(tr("不儲存(&N)"));
    box.button(QMessageBox::Cancel)->setText(tr("取消"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (ShowModal(box)) {
        case QMessageBox::Save:
            FPanel->CommitPanel();
            mnuSaveClick(mnuSave);
            return !Modified();
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}

std::unique_ptr<QMessageBox> TMainForm::NewQuestion(const char* name, const QString& text, int buttons) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                                             QMessageBox::StandardButtons(buttons), this);
    box->setObjectName(QLatin1String(name));
    box->setFont(font());
    return box;
}

void TMainForm::RememberDisk(const TDiskStamp& stamp) {
    FDiskStamp = stamp;
    FOfferedStamp = stamp;
}

// Save As to another path leaves this to the file dialog's own question. A file that was missing or
// could not be looked at when opened or saved gives nothing to compare with.
bool TMainForm::MayWriteOver(const QString& path) {
    if (FFileName.isEmpty() || QFileInfo(path).absoluteFilePath() != QFileInfo(FFileName).absoluteFilePath())
        return true;
    if (FDiskStamp.State != TDiskStamp::TState::Present) return true;
    const TDiskStamp now = TDiskStamp::Of(path);
    if (!now.Known() || now == FDiskStamp) return true;
    // A deleted file loses no one's work when written again; for a set without changes of its own,
    // writing it back is just what Save was asked for.
    if (now.Missing() && !Modified()) return true;
    if (now.Missing()) {
        const std::unique_ptr<QMessageBox> box = NewQuestion(
            "dlgFileDeleted", tr("檔案 %1 已被刪除。要儲存它嗎？").arg(path), QMessageBox::Save | QMessageBox::Cancel);
        box->button(QMessageBox::Save)->setText(tr("儲存(&S)"));
        box->button(QMessageBox::Cancel)->setText(tr("取消"));
        box->setDefaultButton(QMessageBox::Save);
        box->setEscapeButton(QMessageBox::Cancel);
        return ShowModal(*box) == QMessageBox::Save;
    }
    // Cancel first: neither the other program's work nor the set's is lost by a hasty Enter.
    const std::unique_ptr<QMessageBox> box =
        NewQuestion("dlgFileChanged", tr("檔案 %1 已被其他程式修改。要覆寫它、重新載入，還是取消？").arg(path),
                    QMessageBox::Save | QMessageBox::Open | QMessageBox::Cancel);
    box->button(QMessageBox::Save)->setText(tr("覆寫(&O)"));
    box->button(QMessageBox::Open)->setText(tr("重新載入(&R)"));
    box->button(QMessageBox::Cancel)->setText(tr("取消"));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    switch (ShowModal(*box)) {
        case QMessageBox::Save:
            return true;
        case QMessageBox::Open:
            Reload();
            return false;
        default:
            return false;
    }
}

void TMainForm::Reload() {
    const QString path = FFileName;
    if (CanDiscardChanges()) OpenFile(path);
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // After the activation is over, so the question does not come up in the middle of it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(
            this, [this] { Guard([&] { OfferReload(); }); }, Qt::QueuedConnection);
}

// A deleted file has nothing to reload; Save asks about it. While a dialog of ours is up the offer waits
// for the next activation.
void TMainForm::OfferReload() {
    if (FFileName.isEmpty() || FDiskStamp.State != TDiskStamp::TState::Present) return;
    if (!isActiveWindow() || QApplication::activeModalWidget()) return;
    const TDiskStamp now = TDiskStamp::Of(FFileName);
    if (now.State != TDiskStamp::TState::Present || now == FDiskStamp || now == FOfferedStamp) return;
    FOfferedStamp = now;
    const std::unique_ptr<QMessageBox> box =
        NewQuestion("dlgReloadChanged", tr("檔案 %1 已被其他程式修改。要重新載入嗎？").arg(FFileName),
                    QMessageBox::Open | QMessageBox::Cancel);
    box->button(QMessageBox::Open)->setText(tr("重新載入(&R)"));
    box->button(QMessageBox::Cancel)->setText(tr("取消"));
    box->setDefaultButton(QMessageBox::Open);
    box->setEscapeButton(QMessageBox::Cancel);
    if (ShowModal(*box) == QMessageBox::Open) Reload();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool close = false;
    Guard([&] { close = CanDiscardChanges(); });
    if (close)
        event->accept();
    else
        event->ignore();
}
