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
#include "importnote.h"
#include "kinddlg.h"
#include "language.h"
#include "screen.h"
#include "tilecells.h"
#include "questions.h"
#include "settings.h"

namespace {
constexpr int MinGridRows = 10;

// The file name the caption and the question show.
QString ShownName(const QString& fileName) { return fileName.isEmpty() ? TMainForm::tr("Untitled") : fileName; }

}  // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("MainForm"));
    ApplyFormLook(*this);
    FDocument = std::make_unique<TDocument>();
    CreateControls();
    CreateMenu();
    CreateEditMenu();
    CreateViewMenu();
    // The menus are windows of their own, which the form's font does not reach by itself.
    for (QMenu* menu : {F1, E1, V1, H1, mnuRecent}) menu->setFont(font());
    RestoreWindowState();
    setAcceptDrops(true);
    FollowDocument();
    FollowImports();
    Guard([this] { FormCreate(this); });
}

TMainForm::~TMainForm() = default;

std::unique_ptr<QFileDialog> TMainForm::NewFileDialog(TFileDialogKind kind, const QString& current) {
    return FFileDialogs.NewFileDialog(kind, this, current);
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
    const std::unique_ptr<QFileDialog> dialog = NewFileDialog(kind, path);
    const bool accepted = ShowModal(*dialog) == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    return FFileDialogs.Remember(kind, *dialog, accepted, path);
}

void TMainForm::FormCreate(QObject*) {
    NewTiles(TerrainKind);
    grdPreview->SetColCount(Tiles().ColCount());
    UpdateView();
}

void TMainForm::NewTiles(const TKindInfo& kind) { FDocument->New(kind); }

// The panel first mirrors the set as the step left it, so that a grid whose row count the refresh changes
// writes back nothing stale; then it follows the current cell the grid may have moved.
void TMainForm::FollowDocument() {
    // Any of these may change a sheet's pixels where they lie, which the images cannot see by themselves.
    for (auto change : {&TDocument::SetReplaced, &TDocument::TilesChanged})
        connect(FDocument.get(), change, this, [this] { FTileImages.Clear(); });
    connect(FDocument.get(), &TDocument::Imported, this, [this] { FTileImages.Clear(); });
    connect(FDocument.get(), &TDocument::SetReplaced, this, [this] {
        UpdateView();
        FPanel->LoadPanelFromNewSet();
        UpdateStatusBar();
    });
    connect(FDocument.get(), &TDocument::TilesChanged, this, [this] {
        FPanel->ShowSelection();
        UpdateView();
        FPanel->ShowSelection();
    });
    // The refresh may drop the grid back to one cell, so the panel's choice is made before it.
    connect(FDocument.get(), &TDocument::Imported, this, [this](const TImportReport& report) {
        const bool hadTile = CurrentTile(*grdPreview) < report.CountBefore;
        const bool severalSelected = grdPreview->SelectedCount() > 1;
        UpdateView();
        FPanel->PanelAfterImport(hadTile, severalSelected);
        UpdateStatusBar();
    });
    connect(FDocument.get(), &TDocument::AttrsChanged, this, [this] {
        grdPreview->InvalidateGrid();
        UpdateStatusBar();
    });
    connect(FDocument.get(), &TDocument::PathChanged, this, [this] { UpdateCaption(); });
    connect(FDocument.get(), &TDocument::ModifiedChanged, this, [this] { UpdateEditMenu(); });
    connect(&FDocument->History(), &QUndoStack::indexChanged, this, [this] { UpdateEditMenu(); });
    connect(&FDocument->History(), &QUndoStack::cleanChanged, this, [this] { UpdateEditMenu(); });
    connect(FPanel.get(), &TFlagPanel::BoxesChanged, this, [this] {
        UpdateEditMenu();
        UpdateStatusBar();
        // The marks show a tick at once, before it is written back.
        if (mnuShowMarks->isChecked()) grdPreview->InvalidateGrid();
    });
}

void TMainForm::UpdateCaption() {
    setWindowTitle(tr("%1 - %2").arg(QGuiApplication::applicationDisplayName(), ShownName(FileName())));
}

void TMainForm::UpdateView() {
    UpdateCaption();
    const TAttrTiles& tiles = Tiles();
    // The notebook's pages are in the order of the table of kinds.
    nbkTileAttr()->setCurrentIndex(KindIndex(tiles.Kind()));
    lblTileNum->setText(QString::number(tiles.Count()));
    lblTileKind->setText(CoreText("TileKinds", tiles.Kind().ShownName));
    const bool hasTiles = tiles.Count() != 0;
    mnuSave->setEnabled(hasTiles);
    mnuSaveAs->setEnabled(hasTiles);
    mnuReimport->setEnabled(!FDocument->SheetFile().isEmpty());
    for (int i = 0; i < FlagCount; ++i) {
        const QString caption = CoreText("TileKinds", tiles.Kind().Flags[i].Caption);
        mnuSelectFlag[i]->setText(tr("選取「%1」的圖片").arg(caption));
        mnuToggleFlag[i]->setText(
            tr("%1\t%2", "a flag's item: the box's caption, then its key").arg(caption).arg(i + 1));
        mnuToggleFlag[i]->setEnabled(hasTiles);
    }
    mnuGoToTile->setEnabled(hasTiles);
    grdPreview->SetRowCount(std::max(MinGridRows, tiles.RowCount()));
    grdPreview->InvalidateGrid();
}

void TMainForm::mnuNewClick(QObject*) {
    if (!CanDiscardChanges()) return;
    TTileKindDlg dialog(this);
    if (ShowModal(dialog) != mrOk) return;
    NewTiles(dialog.rgpTileKind->ItemIndex() != 0 ? ItemsKind : TerrainKind);
}

void TMainForm::mnuOpenClick(QObject*) {
    if (!CanDiscardChanges()) return;
    QString path;
    if (!ExecuteFileDialog(fdOpen, path)) return;
    OpenFile(path);
}

void TMainForm::OpenFile(const QString& path) {
    FDocument->Open(path);
    FRecent->Add(path);
    TellShortSheet();
}

void TMainForm::TellShortSheet() {
    if (FDocument->ShortBy() != 0)
        ShowModal(*NewQuestion(TQuestion::ShortSheet, FileName(), this, FDocument->ShortBy()));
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
void TMainForm::mnuSaveClick(QObject* Sender) { SaveSet(Sender->property("Tag").toInt() == 1); }

bool TMainForm::SaveSet(bool saveAs) {
    QString path = FileName();
    // Save As starts at the archive's folder and name (filedialogs.h).
    if (saveAs || path.isEmpty()) {
        if (!ExecuteFileDialog(fdSave, path)) return false;
    }
    if (FDocument->ShortBy() != 0 &&
        ShowModal(*NewQuestion(TQuestion::SaveShortSheet, path, this, FDocument->ShortBy())) != QMessageBox::Save)
        return false;
    // Ticks made since the last selection belong in the file too.
    FPanel->CommitPanel();
    for (TDiskChange change; (change = FDocument->Save(path)) != TDiskChange::None;) {
        if (!MayWriteOver(path, change)) return false;
        FDocument->AllowOverwrite(path);
    }
    FRecent->Add(path);
    UpdateView();
    return true;
}

void TMainForm::mnuImportClick(QObject*) {
    QString path;
    if (!ExecuteFileDialog(fdOpenPicture, path)) return;
    ImportFile(path);
}

void TMainForm::ImportFile(const QString& path) { FDocument->Import(path); }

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

TTileCells::TCellLook TMainForm::CellLook(int n) const {
    const bool marks = mnuShowMarks->isChecked() && n < Tiles().Count();
    return {marks ? FPanel->ShownFlags(n) : std::uint8_t(0), marks, FDocument->Marked(n)};
}

void TMainForm::grdPreviewDrawCell(QObject*, int ACol, int ARow, QPainter& Canvas, const QRect& Rect) {
    const int n = TileAt(*grdPreview, ACol, ARow);
    const TTileCells::TCellLook look = CellLook(n);
    TTileCells::Draw(Canvas, Rect, Tiles(), n, look.Flags, look.Marks, look.Changed, &FTileImages);
}

// A cell alone (the current one moving, a tick) is drawn as a cell: a row is worth making only for a
// repaint of several.
bool TMainForm::grdPreviewDrawRow(QObject*, int ARow, int AFirstCol, int ALastCol, QPainter& Canvas,
                                  const QRect& FirstCell, int PitchX) {
    if (AFirstCol == ALastCol) return false;
    return TTileCells::DrawRow(
        Canvas, FirstCell, PitchX, Tiles(), TileAt(*grdPreview, 0, ARow), grdPreview->ColCount(), AFirstCol, ALastCol,
        [this](int n) { return CellLook(n); }, FTileImages);
}

QString TMainForm::grdPreviewCellHint(int ACol, int ARow) const {
    const int n = TileAt(*grdPreview, ACol, ARow);
    return n < Tiles().Count() ? TTileCells::Hint(Tiles(), n, FPanel->ShownFlags(n), FDocument->Marked(n)) : QString();
}

bool TMainForm::Modified() const { return FDocument->Modified() || FPanel->PanelPending(); }

void TMainForm::mnuUndoClick(QObject*) {
    FPanel->CommitPanel();
    FDocument->Undo();
}

void TMainForm::mnuRedoClick(QObject*) {
    if (!FPanel->PanelPending()) FDocument->Redo();
}

// Save runs as the menu's Save does, asking for a name when there is none; only a save that happened
// lets the command go on. A failed one goes on to the error box like any failed Save.
bool TMainForm::CanDiscardChanges() {
    if (!Modified()) return true;
    switch (ShowModal(*NewQuestion(TQuestion::SaveChanges, ShownName(FileName()), this))) {
        case QMessageBox::Save:
            return SaveSet(false) && !Modified();
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}

// Save As to another path leaves this to the file dialog's own question. A deleted file loses no one's
// work when written again; for a set without changes of its own, writing it back is just what Save was
// asked for.
bool TMainForm::MayWriteOver(const QString& path, TDiskChange change) {
    if (change == TDiskChange::Deleted)
        return !Modified() || ShowModal(*NewQuestion(TQuestion::FileDeleted, path, this)) == QMessageBox::Save;
    switch (ShowModal(*NewQuestion(TQuestion::FileChanged, path, this))) {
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
    FDocument->Reload();
    FRecent->Add(FileName());
    TellShortSheet();
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // After the activation is over, so the question does not come up in the middle of it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(
            this,
            [this] {
                Guard([&] { OfferReload(); });
                Guard([&] { OfferReimport(); });
            },
            Qt::QueuedConnection);
}

// While a dialog of ours is up the offer waits for the next activation. Each answer does one thing: Reload
// of an unchanged set reloads; of a changed one, Save saves (over the change the user was just told of),
// Discard reloads, Cancel leaves both.
void TMainForm::OfferReload() {
    if (!isActiveWindow() || QApplication::activeModalWidget()) return;
    if (!FDocument->TakeReloadOffer()) return;
    if (ShowModal(*NewQuestion(TQuestion::ReloadChanged, FileName(), this)) != QMessageBox::Open) return;
    if (!Modified()) return Reload();
    switch (ShowModal(*NewQuestion(TQuestion::SaveChanges, ShownName(FileName()), this))) {
        case QMessageBox::Save:
            FDocument->AllowOverwrite(FileName());
            SaveSet(false);
            return;
        case QMessageBox::Discard:
            Reload();
            return;
        default:
            return;
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool close = false;
    Guard([&] { close = CanDiscardChanges(); });
    if (close) {
        SaveWindowState();
        event->accept();
    } else {
        event->ignore();
    }
}
