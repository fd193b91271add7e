#pragma once
// The editor's main window: it owns the current tile set and the path of its archive, and carries out
// the menu commands on them.
#include <QMainWindow>
#include <QString>
#include <memory>
#include <type_traits>

#include "tiles.h"

class QAction;
class QCheckBox;
class QDialog;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QPainter;
class QRect;
class QStackedWidget;
class TDrawGrid;

// The application title: first half of the window caption and the caption of the error box.
inline constexpr const char* ApplicationTitle = "Korrabin圖庫編輯工具";

// Modal results of the editor's dialogs.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// Index 0 for a terrain set, 1 for an item set.
inline constexpr const char* TileKindNames[2] = {"Terrain", "Items"};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The form's controls.
    QLabel* Label1 = nullptr;
    QLabel* lblTileNum = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblTileKind = nullptr;
    QLabel* Label2 = nullptr;
    TDrawGrid* grdPreview = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblTileNo = nullptr;
    QStackedWidget* nbkTileAttr = nullptr;
    QCheckBox* cbxCanPass = nullptr;
    QCheckBox* cbxTarget = nullptr;
    QCheckBox* cbxCanMove = nullptr;
    QCheckBox* cbxSource = nullptr;

    QMenu* F1 = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* H1 = nullptr;
    QAction* mnuAbout = nullptr;

    // The file dialogs ("dlgOpen", "dlgSave", "dlgOpenPicture") are made for each use and freed when
    // they close: one kept for the window's lifetime kept its name-completion popup on screen after an
    // Enter. Each offers the folder and the name of its own last use.
    enum TFileDialogKind { fdOpen, fdSave, fdOpenPicture };
    std::unique_ptr<QFileDialog> NewFileDialog(TFileDialogKind kind);

    void FormCreate(QObject* Sender);
    // Replaces the current set by a new, empty one of TileClass; the caller refreshes.
    template <class TileClass>
    void NewTiles() {
        static_assert(std::is_base_of_v<TAttrTiles, TileClass>);
        FTiles = std::make_unique<TileClass>();
    }
    void UpdateView();

    void mnuNewClick(QObject* Sender);
    void mnuOpenClick(QObject* Sender);
    // Save (Tag 0) and Save As (Tag 1).
    void mnuSaveClick(QObject* Sender);
    void mnuImportClick(QObject* Sender);
    void mnuExitClick(QObject* Sender);
    void mnuAboutClick(QObject* Sender);

    // The preview grid's events: draws cell (ACol, ARow) into Rect; and, asked before a cell becomes
    // current, writes the boxes into the tile being left and loads them from the proposed one, or refuses
    // a cell that holds no tile.
    void grdPreviewDrawCell(QObject* Sender, int ACol, int ARow, QPainter& Canvas, const QRect& Rect);
    void grdPreviewSelectCell(QObject* Sender, int ACol, int ARow, bool& CanSelect);

    const TAttrTiles& Tiles() const { return *FTiles; }
    const QString& FileName() const { return FFileName; }

protected:
    // Shows a dialog modally and returns its modal result. The one place where the window waits for
    // the user, so a test can answer here instead.
    virtual int ExecuteModal(QDialog& dialog);

private:
    void CreateControls();
    void CreateMenu();
    // Runs a new file dialog of that kind; true with the chosen path when it was confirmed.
    bool ExecuteFileDialog(TFileDialogKind kind, QString& path);
    // Shows a dialog through ExecuteModal; afterwards the window is the active one again and the control
    // that had the focus has it back, whatever the window system did meanwhile.
    int ShowModal(QDialog& dialog);
    // Writes the boxes into the current tile, when the current cell holds one.
    void CommitBoxes();
    template <class TileClass>
    void OpenAs(const QString& path);
    bool IsTerrain() const;
    // The tile number of a grid cell, and of the current cell.
    int TileAt(int col, int row) const;
    int CurrentTile() const;
    // The visible page's boxes: bit 0 and bit 1 of the set's kind.
    QCheckBox* Bit0Box() const;
    QCheckBox* Bit1Box() const;
    // The attribute panel showing tile n.
    void ShowTile(int n);
    // The panel as at start-up: "編號:" and every box clear, on both pages.
    void ClearPanel();
    // After New or Open: the boxes mirror the new set's current cell, never the old set's tile.
    void LoadPanelFromNewSet();
    // After Import: the boxes stay the current tile's working copy while that cell still holds a tile;
    // a cell that has just got a tile (hadTile false) shows it.
    void PanelAfterImport(bool hadTile);

    std::unique_ptr<TAttrTiles> FTiles;
    QString FFileName;
    // Per file dialog kind: the folder it was left in and the name last chosen in it.
    struct TDialogUse {
        QString Folder, File;
    };
    TDialogUse FDialogUses[3];
};
