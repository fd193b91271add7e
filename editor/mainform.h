#pragma once
// The editor's main window: it connects the menus, the grid, the attribute panel (flagpanel.h), drops and
// the questions to the document (document.h), which holds the set, its path and its history.
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "document.h"
#include "filedialogs.h"
#include "flagpanel.h"
#include "forms.h"
#include "kinds.h"
#include "recentfiles.h"
#include "tilecells.h"
#include "tileimages.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QDialog;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QPainter;
class QRect;
class QResizeEvent;
class QStackedWidget;
class QVBoxLayout;
class TDrawGrid;
class TImportNote;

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
    // The attribute panel's controls.
    QGroupBox* GroupBox1() const { return FPanel->GroupBox1; }
    QLabel* lblTileNo() const { return FPanel->lblTileNo; }
    QStackedWidget* nbkTileAttr() const { return FPanel->nbkTileAttr; }
    QCheckBox* cbxCanPass() const { return FPanel->cbxCanPass; }
    QCheckBox* cbxTarget() const { return FPanel->cbxTarget; }
    QCheckBox* cbxCanMove() const { return FPanel->cbxCanMove; }
    QCheckBox* cbxSource() const { return FPanel->cbxSource; }

    QMenu* F1 = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuReimport = nullptr;
    QMenu* mnuRecent = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* E1 = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuSelectAll = nullptr;
    // One per flag of the current kind: bit 0, then bit 1.
    QAction* mnuSelectFlag[FlagCount] = {};
    QAction* mnuSelectNoFlag = nullptr;
    // One per flag of the current kind: the key 1 or 2 on the grid, as a click on that box.
    QAction* mnuToggleFlag[FlagCount] = {};
    QAction* mnuGoToTile = nullptr;
    QMenu* V1 = nullptr;
    QAction* mnuShowMarks = nullptr;
    QAction* mnuZoomIn = nullptr;
    QAction* mnuZoomOut = nullptr;
    QAction* mnuZoomReset = nullptr;
    QAction* mnuZoomFit = nullptr;
    QAction* mnuShowStatusBar = nullptr;
    // The counts in the status bar (statusline.h); a note shown there by showMessage leaves them in view.
    QLabel* lblStatusCounts = nullptr;
    QMenu* H1 = nullptr;
    QAction* mnuAbout = nullptr;

    // A new file dialog of that kind (filedialogs.h), owned by the window; current is the archive's path,
    // where a save dialog starts.
    using TFileDialogKind = ::TFileDialogKind;
    using enum ::TFileDialogKind;
    std::unique_ptr<QFileDialog> NewFileDialog(TFileDialogKind kind, const QString& current = QString());

    void FormCreate(QObject* Sender);
    // Replaces the current set by a new, empty one of that kind; the window follows the document.
    void NewTiles(const TKindInfo& kind);
    // The window from the set and its path: caption, kind, count, menus, grid rows, every cell drawn again.
    void UpdateView();

    void mnuNewClick(QObject* Sender);
    void mnuOpenClick(QObject* Sender);
    // Save (Tag 0) and Save As (Tag 1).
    void mnuSaveClick(QObject* Sender);
    void mnuImportClick(QObject* Sender);
    // The sheet file last imported into this archive, imported again.
    void mnuReimportClick(QObject* Sender);
    void mnuExitClick(QObject* Sender);
    void mnuAboutClick(QObject* Sender);
    void mnuUndoClick(QObject* Sender);
    void mnuRedoClick(QObject* Sender);
    // Select all tiles, the tiles with a flag (Tag: its index in the kind's flags), or those with none.
    void mnuSelectAllClick(QObject* Sender);
    void mnuSelectFlagClick(QObject* Sender);
    void mnuSelectNoFlagClick(QObject* Sender);
    // Marks of the flags on the grid's cells, on or off; remembered across runs.
    void mnuShowMarksClick(QObject* Sender);
    // The flag of the selected tiles (Tag: its index in the kind's flags) toggled as a click on its box does.
    void mnuToggleFlagClick(QObject* Sender);
    // Asks for a tile number and selects that tile through the grid's select-cell path.
    void mnuGoToTileClick(QObject* Sender);
    // The grid's zoom a whole step up or down, back to 100 %, or the largest at which all columns fit.
    void mnuZoomInClick(QObject* Sender);
    void mnuZoomOutClick(QObject* Sender);
    void mnuZoomResetClick(QObject* Sender);
    void mnuZoomFitClick(QObject* Sender);
    // The status bar with the counts, on or off; remembered across runs. Its room is added to the window.
    void mnuShowStatusBarClick(QObject* Sender);
    // The menu a right click on the grid opens at a viewport point; made anew each time.
    QMenu* GridMenu() const { return FGridMenu; }
    void ShowGridMenu(const QPoint& viewportPoint);
    // An archive from the recent-files list, opened as Open opens it, the question first.
    void OpenRecent(const QString& path);

    // Open and Import after their dialogs: the one way an archive is opened or a picture imported, from a
    // menu, the command line or a drop. They throw as the commands do; the caller shows the error.
    void OpenFile(const QString& path);
    void ImportFile(const QString& path);
    // `mosvane PATH`: opens PATH as Open does, showing a failure in the error box.
    void OpenArgument(const QString& path);

    // The preview grid draws cell (ACol, ARow) into Rect; its select-cell requests go to the panel.
    void grdPreviewDrawCell(QObject* Sender, int ACol, int ARow, QPainter& Canvas, const QRect& Rect);
    // Cells AFirstCol..ALastCol of ARow at once, the way grdPreviewDrawCell draws each; false leaves them
    // to it.
    bool grdPreviewDrawRow(QObject* Sender, int ARow, int AFirstCol, int ALastCol, QPainter& Canvas,
                           const QRect& FirstCell, int PitchX);
    // The cell's tooltip: the tile's number and the captions of its flags.
    QString grdPreviewCellHint(int ACol, int ARow) const;

    // The set has tiles and differs from how it was made, opened or last saved, counting boxes not yet
    // written back.
    bool Modified() const;

    const TDocument& Document() const { return *FDocument; }
    const TAttrTiles& Tiles() const { return FDocument->Tiles(); }
    const QString& FileName() const { return FDocument->FileName(); }
    const TRecentFiles& RecentFiles() const { return *FRecent; }

protected:
    // Shows a dialog modally and returns its modal result. The one place where the window waits for
    // the user, so a test can answer here instead.
    virtual int ExecuteModal(QDialog& dialog);
    // The close box and Exit: a changed set is asked about first.
    void closeEvent(QCloseEvent* event) override;
    // The grid takes the room the window gains; the labels and the panel keep their places beside it.
    void resizeEvent(QResizeEvent* event) override;
    // Coming back to the window: an archive another program changed meanwhile is offered for reloading.
    void changeEvent(QEvent* event) override;

    // A dropped ".TIA" opens and a dropped ".BMP" or ".PNG" imports; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What cell n shows besides its tile, as the View menu's marks and the last import have it.
    TTileCells::TCellLook CellLook(int n) const;
    void CreateControls();
    void CreateMenu();
    // The item runs handler with itself as Sender; what it throws ends in the error box.
    void Handle(QAction* item, void (TMainForm::*handler)(QObject*));
    // Runs a new file dialog of that kind, a save dialog starting at path; true with the chosen path when
    // it was confirmed.
    bool ExecuteFileDialog(TFileDialogKind kind, QString& path);
    // Shows a dialog through ExecuteModal; afterwards the window is the active one again and the control
    // that had the focus has it back, whatever the window system did meanwhile.
    int ShowModal(QDialog& dialog);
    // What a drop carries: one local file named ".TIA", ".BMP" or ".PNG" in any case of letters.
    enum class TDropKind { None, Archive, Picture };
    static TDropKind DropKind(const QMimeData* data, QString* path = nullptr);
    void CreateViewMenu();
    // Selects the tiles whose flag bits (bits 0 and 1 of the byte) pass the test, through the grid as
    // Shift and Ctrl do; none leaves the selection and says so on the panel.
    void SelectTiles(const std::function<bool(std::uint8_t flags)>& test);
    // The Edit menu, after the history and the panel's pending ticks.
    void CreateEditMenu();
    void UpdateEditMenu();
    // The zoom items enabled as far as the grid can zoom.
    void UpdateZoomMenu();
    // The window following the document: what each of its changes asks of the panel and the view.
    void FollowDocument();
    // Before New, Open and close: true when the command may go on (nothing changed, saved, or let go).
    bool CanDiscardChanges();
    // Save to the current path, or (saveAs, or no path yet) to one the file dialog gives; true when the
    // archive was written. A short sheet is asked about first, and another program's change to the file
    // when the document finds one under the archive's lock.
    bool SaveSet(bool saveAs);
    // The document refused to save over change: true when the user says to write over it. Reload (for a
    // changed file) reloads it at once, the set's own changes let go: that is what the answer says.
    bool MayWriteOver(const QString& path, TDiskChange change);
    // Once per change of the open archive on disk, the offer to reload it; a changed set is asked about
    // first, and its Save writes over the other program's change without asking again.
    void OfferReload();
    // Open of the current path again, nothing asked.
    void Reload();
    // After an Open: an archive whose sheet is short is said so.
    void TellShortSheet();
    // Once per change of the sheet file on disk, the offer to import it again.
    void OfferReimport();
    // The note and the marks after an import (importcommands.cpp).
    void FollowImports();
    // The caption: the application title and the file's name.
    void UpdateCaption();
    // The controls placed for the client area's size: the designed places at the designed size.
    void LayOutClient();
    // The status bar's counts from the set, the boxes, the selection and the zoom.
    void UpdateStatusBar();
    // The status bar on or off: for the counts the user asked for, or while an import's note shows.
    void ShowStatusBar(bool on);
    // The window's size and place, the zoom and the status bar as they were when it was last closed.
    void RestoreWindowState();
    void SaveWindowState() const;

    // Made first and gone last: the panel and the controls refer to it.
    std::unique_ptr<TDocument> FDocument;
    std::unique_ptr<TFlagPanel> FPanel;
    TFileDialogs FFileDialogs;
    TRecentFiles* FRecent = nullptr;
    std::unique_ptr<TImportNote> FNote;
    // The status bar's note and counts, one above the other.
    QVBoxLayout* FStatusColumn = nullptr;
    // The tiles as the grid last drew them, so that a repaint copies pixels instead of converting them.
    TTileImages FTileImages;
    QPointer<QMenu> FGridMenu;
};
