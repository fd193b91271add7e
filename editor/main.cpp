#include "main.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <algorithm>
#include <exception>

#include "about.h"
#include "drawgrid.h"
#include "formstyle.h"
#include "guard.h"
#include "kinddlg.h"
#include "picturedlg.h"
#include "screen.h"
#include "paths.h"

namespace {
constexpr int ClientWidth = 481;
constexpr int ClientHeight = 359;
constexpr int MinGridRows = 10;

const char* const ArchiveFilter = "Tile Archives (*.TIA)|*.TIA";
const char* const PictureFilter = "Bitmaps (*.bmp)|*.bmp";

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const QRect& place) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* text, const QRect& place) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    return box;
}

QAction* MakeItem(QMenu* menu, const char* name, const char* caption) {
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QLatin1String(name));
    return item;
}

// "Tile Archives (*.TIA)|*.TIA" as the name filters of a file dialog: one per description and pattern
// pair, the patterns in the parentheses where the dialog looks for them.
QStringList NameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        const QString suffix = QStringLiteral(" (%1)").arg(patterns);
        result << (parts[i].endsWith(suffix.mid(1)) ? parts[i] : parts[i] + suffix);
    }
    return result;
}

// Our own dialogs, not the desktop's, and names matching their filter in any case of letters, as
// they do on the platform the archives come from.
void PrepareFileDialog(QFileDialog& dialog, const char* name) {
    dialog.setObjectName(QLatin1String(name));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

}  // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("MainForm"));
    ApplyFormLook(*this);
    CreateControls();
    CreateMenu();
    // The client area keeps its size; the window is as large as it and the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    PlaceFrame(*this, QPoint(197, 176));
    Guard([this] { FormCreate(this); });
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    Label1 = MakeLabel(client, "Label1", "圖片數目:", {9, 17, 86, 18});
    lblTileNum = MakeLabel(client, "lblTileNum", "lblTileNum", {104, 19, 121, 15});
    Label3 = MakeLabel(client, "Label3", "種類:", {9, 51, 86, 19});
    lblTileKind = MakeLabel(client, "lblTileKind", "", {103, 51, 267, 19});
    Label2 = MakeLabel(client, "Label2", "圖片預覽:", {9, 94, 104, 19});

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
    // What a handler lets out during a mouse, key, wheel or paint event ends in the error box, as it
    // would from a menu command; the grid counts the request as refused.
    grdPreview->OnHandlerError = [](std::exception_ptr error) { Guard([&] { std::rethrow_exception(error); }); };

    Label4 = MakeLabel(client, "Label4", "圖片屬性:", {9, 231, 104, 19});

    GroupBox1 = new QGroupBox(QString::fromUtf8("資訊及屬性"), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(103, 231, 362, 113);
    lblTileNo = MakeLabel(GroupBox1, "lblTileNo", "編號:", {9, 26, 258, 18});

    nbkTileAttr = new QStackedWidget(GroupBox1);
    nbkTileAttr->setObjectName(QStringLiteral("nbkTileAttr"));
    nbkTileAttr->setGeometry(9, 51, 344, 53);

    auto* terrainPage = new QWidget;
    terrainPage->setObjectName(QStringLiteral("Terrain"));
    cbxCanPass = MakeCheckBox(terrainPage, "cbxCanPass", "可以通過", {9, 4, 215, 19});
    cbxTarget = MakeCheckBox(terrainPage, "cbxTarget", "它是堆放箱子的目的點", {9, 26, 215, 18});
    nbkTileAttr->addWidget(terrainPage);

    auto* itemPage = new QWidget;
    itemPage->setObjectName(QStringLiteral("Item"));
    cbxCanMove = MakeCheckBox(itemPage, "cbxCanMove", "可以推動", {9, 4, 215, 19});
    cbxSource = MakeCheckBox(itemPage, "cbxSource", "它是用來堆放的箱子", {9, 26, 215, 18});
    nbkTileAttr->addWidget(itemPage);
    // On the item page the box-to-stack flag comes first when tabbing.
    setTabOrder(cbxSource, cbxCanMove);
}

void TMainForm::CreateMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));

    F1 = bar->addMenu(QString::fromUtf8("檔案(&F)"));
    F1->setObjectName(QStringLiteral("F1"));
    mnuNew = MakeItem(F1, "mnuNew", "開新檔案(&N)");
    mnuOpen = MakeItem(F1, "mnuOpen", "開啟舊檔(&O)...");
    F1->addSeparator()->setObjectName(QStringLiteral("N3"));
    mnuSave = MakeItem(F1, "mnuSave", "儲存(&S)");
    mnuSave->setProperty("Tag", 0);
    mnuSaveAs = MakeItem(F1, "mnuSaveAs", "另儲新檔(&A)...");
    mnuSaveAs->setProperty("Tag", 1);
    F1->addSeparator()->setObjectName(QStringLiteral("N1"));
    mnuImport = MakeItem(F1, "mnuImport", "匯入圖檔(&I)...");
    F1->addSeparator()->setObjectName(QStringLiteral("N2"));
    mnuExit = MakeItem(F1, "mnuExit", "結束(&X)");

    H1 = bar->addMenu(QString::fromUtf8("說明(&H)"));
    H1->setObjectName(QStringLiteral("H1"));
    mnuAbout = MakeItem(H1, "mnuAbout", "關於(&A)");

    const auto handle = [this](QAction* item, void (TMainForm::*handler)(QObject*)) {
        connect(item, &QAction::triggered, this, [this, item, handler] { Guard([&] { (this->*handler)(item); }); });
    };
    handle(mnuNew, &TMainForm::mnuNewClick);
    handle(mnuOpen, &TMainForm::mnuOpenClick);
    handle(mnuSave, &TMainForm::mnuSaveClick);
    handle(mnuSaveAs, &TMainForm::mnuSaveClick);
    handle(mnuImport, &TMainForm::mnuImportClick);
    handle(mnuExit, &TMainForm::mnuExitClick);
    handle(mnuAbout, &TMainForm::mnuAboutClick);
}

std::unique_ptr<QFileDialog> TMainForm::NewFileDialog(TFileDialogKind kind) {
    std::unique_ptr<QFileDialog> dialog;
    switch (kind) {
        case fdOpen:
            dialog = std::make_unique<QFileDialog>(this);
            PrepareFileDialog(*dialog, "dlgOpen");
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFile);
            dialog->setNameFilters(NameFilters(QString::fromUtf8(ArchiveFilter)));
            break;
        case fdSave:
            // The open dialog's filter, as the save dialog takes it on each use.
            dialog = std::make_unique<QFileDialog>(this);
            PrepareFileDialog(*dialog, "dlgSave");
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setDefaultSuffix(QStringLiteral("TIA"));
            dialog->setNameFilters(NameFilters(QString::fromUtf8(ArchiveFilter)));
            break;
        case fdOpenPicture:
            // Default settings: a typed name that does not exist goes on to the import, which says so.
            dialog = std::make_unique<TOpenPictureDialog>(this);
            PrepareFileDialog(*dialog, "dlgOpenPicture");
            dialog->setNameFilters(NameFilters(QString::fromUtf8(PictureFilter)));
            break;
    }
    const TDialogUse& last = FDialogUses[kind];
    if (!last.Folder.isEmpty()) dialog->setDirectory(last.Folder);
    if (!last.File.isEmpty()) dialog->selectFile(last.File);
    return dialog;
}

int TMainForm::ExecuteModal(QDialog& dialog) { return dialog.exec(); }

int TMainForm::ShowModal(QDialog& dialog) {
    const QPointer<QWidget> focus = focusWidget();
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
    TDialogUse& last = FDialogUses[kind];
    last.Folder = dialog->directory().absolutePath();
    if (!accepted) return false;
    path = dialog->selectedFiles().first();
    last.File = QFileInfo(path).fileName();
    return true;
}

bool TMainForm::IsTerrain() const { return dynamic_cast<const TTerrTiles*>(FTiles.get()) != nullptr; }

void TMainForm::FormCreate(QObject*) {
    NewTiles<TTerrTiles>();
    grdPreview->SetColCount(FTiles->ColCount());
    UpdateView();
}

void TMainForm::UpdateView() {
    const QString name = FFileName.isEmpty() ? QStringLiteral("Untitled") : FFileName;
    setWindowTitle(QStringLiteral("%1 - %2").arg(QGuiApplication::applicationDisplayName(), name));
    const bool terrain = IsTerrain();
    nbkTileAttr->setCurrentIndex(terrain ? 0 : 1);
    lblTileNum->setText(QString::number(FTiles->Count()));
    lblTileKind->setText(QString::fromUtf8(TileKindNames[terrain ? 0 : 1]));
    const bool hasTiles = FTiles->Count() != 0;
    mnuSave->setEnabled(hasTiles);
    mnuSaveAs->setEnabled(hasTiles);
    grdPreview->SetRowCount(std::max(MinGridRows, FTiles->RowCount()));
    grdPreview->InvalidateGrid();
}

void TMainForm::mnuNewClick(QObject*) {
    TTileKindDlg dialog(this);
    if (ShowModal(dialog) != mrOk) return;
    if (dialog.rgpTileKind->ItemIndex() != 0)
        NewTiles<TItemTiles>();
    else
        NewTiles<TTerrTiles>();
    UpdateView();
    LoadPanelFromNewSet();
}

// A failed load leaves an empty set of that kind, never a half-loaded one that Save could write over
// the archive opened before.
template <class TileClass>
void TMainForm::OpenAs(const QString& path) {
    NewTiles<TileClass>();
    try {
        FTiles->LoadFromFile(FilePath(path));
    } catch (...) {
        NewTiles<TileClass>();
        throw;
    }
    FFileName = path;
}

void TMainForm::mnuOpenClick(QObject*) {
    QString path;
    if (!ExecuteFileDialog(fdOpen, path)) return;
    try {
        try {
            OpenAs<TTerrTiles>(path);
        } catch (...) {
            // Not a terrain archive: it may be an item archive. Only the item attempt's failure is shown.
            OpenAs<TItemTiles>(path);
        }
    } catch (...) {
        // The failed attempt left an empty set in place of the old one.
        UpdateView();
        LoadPanelFromNewSet();
        throw;
    }
    UpdateView();
    LoadPanelFromNewSet();
}

// The path becomes the current one only once the archive is written: after a failed Save As the
// caption still names the current path, and a later Save goes there (or asks, when there is none).
void TMainForm::mnuSaveClick(QObject* Sender) {
    QString path = FFileName;
    if (Sender->property("Tag").toInt() == 1 || path.isEmpty()) {
        if (!ExecuteFileDialog(fdSave, path)) return;
    }
    // Ticks made since the last selection belong in the file too.
    CommitBoxes();
    FTiles->SaveToFile(FilePath(path));
    FFileName = path;
    UpdateView();
}

void TMainForm::mnuImportClick(QObject*) {
    QString path;
    if (!ExecuteFileDialog(fdOpenPicture, path)) return;
    const bool hadTile = CurrentTile() < FTiles->Count();
    FTiles->ImportBitmap(FilePath(path));
    UpdateView();
    PanelAfterImport(hadTile);
}

void TMainForm::mnuExitClick(QObject*) { close(); }

void TMainForm::mnuAboutClick(QObject*) {
    TAboutBox box(this);
    ShowModal(box);
}

int TMainForm::TileAt(int col, int row) const { return col + row * grdPreview->ColCount(); }

int TMainForm::CurrentTile() const { return TileAt(grdPreview->Col(), grdPreview->Row()); }

QCheckBox* TMainForm::Bit0Box() const { return IsTerrain() ? cbxCanPass : cbxCanMove; }

QCheckBox* TMainForm::Bit1Box() const { return IsTerrain() ? cbxTarget : cbxSource; }

void TMainForm::ShowTile(int n) {
    lblTileNo->setText(QString::fromUtf8("編號: %1").arg(n));
    const std::uint8_t attr = FTiles->GetAttr(n);
    Bit0Box()->setChecked(attr & 1);
    Bit1Box()->setChecked(attr & 2);
}

void TMainForm::ClearPanel() {
    lblTileNo->setText(QString::fromUtf8("編號:"));
    for (QCheckBox* box : {cbxCanPass, cbxTarget, cbxCanMove, cbxSource}) box->setChecked(false);
}

// Called after the refresh, whose row-count change may have moved the current cell. The write-back that
// move ran could not reach the new set: a cell below the new last row lies past the new set's tiles. Once
// the boxes are loaded here, the next write-back stores what the new set already holds.
void TMainForm::LoadPanelFromNewSet() {
    ClearPanel();
    if (CurrentTile() < FTiles->Count()) ShowTile(CurrentTile());
}

void TMainForm::PanelAfterImport(bool hadTile) {
    if (CurrentTile() >= FTiles->Count())
        ClearPanel();
    else if (!hadTile)
        ShowTile(CurrentTile());
}

// A plain copy of the tile's block out of the one sheet; only that block is converted.
void TMainForm::grdPreviewDrawCell(QObject*, int ACol, int ARow, QPainter& Canvas, const QRect& Rect) {
    const int n = TileAt(ACol, ARow);
    if (n < FTiles->Count()) {
        Canvas.setCompositionMode(QPainter::CompositionMode_Source);
        Canvas.drawImage(Rect.topLeft(), BlockToQImage(FTiles->Bitmap().Image(), TTiles::TileX(n), TTiles::TileY(n),
                                                       TileSize, TileSize));
    } else {
        Canvas.fillRect(Rect, Qt::black);
    }
}

// The whole byte is rebuilt from the two boxes, so any other bits it held are cleared.
void TMainForm::CommitBoxes() {
    const int n = CurrentTile();
    if (n >= FTiles->Count()) return;
    std::uint8_t attr = 0;
    if (Bit0Box()->isChecked()) attr |= 1;
    if (Bit1Box()->isChecked()) attr |= 2;
    FTiles->SetAttr(n, attr);
}

// The boxes are a working copy of the current tile's flags: every request commits them, whether the
// proposed cell is taken or not.
void TMainForm::grdPreviewSelectCell(QObject*, int ACol, int ARow, bool& CanSelect) {
    CommitBoxes();
    const int n = TileAt(ACol, ARow);
    if (n < FTiles->Count())
        ShowTile(n);
    else
        CanSelect = false;
}
