#pragma once
// The editor's main window: it owns the current tile set and the path of its archive, and carries out
// the menu commands and drops on them; the attribute panel (flagpanel.h) and the file dialogs
// (filedialogs.h) do their parts of the work.
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "diskstamp.h"
#include "filedialogs.h"
#include "flagpanel.h"
#include "forms.h"
#include "recentfiles.h"
#include "tiles.h"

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
class QMessageBox;
class QPainter;
class QRect;
class QStackedWidget;
class QUndoStack;
class TDrawGrid;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The form's controls; GroupBox1 and the controls in it are the attribute panel's.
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
    QMenu* mnuRecent = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* E1 = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuSelectAll = nullptr;
    // One per flag of the current kind: bit 0, then bit 1.
    QAction* mnuSelectFlag[2] = {nullptr, nullptr};
    QAction* mnuSelectNoFlag = nullptr;
    QMenu* V1 = nullptr;
    QAction* mnuShowMarks = nullptr;
    QMenu* H1 = nullptr;
    QAction* mnuAbout = nullptr;

    // A new file dialog of that kind (filedialogs.h), owned by the window.
    using TFileDialogKind = ::TFileDialogKind;
    using enum ::TFileDialogKind;
    std::unique_ptr<QFileDialog> NewFileDialog(TFileDialogKind kind);

    void FormCreate(QObject* Sender);
    // Replaces the current set by a new, empty one of TileClass; the caller refreshes.
    template <class TileClass>
    void NewTiles() {
        static_assert(std::is_base_of_v<TAttrTiles, TileClass>);
        ForgetHistory();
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
    void mnuUndoClick(QObject* Sender);
    void mnuRedoClick(QObject* Sender);
    // Select all tiles, the tiles with a flag (Tag: its index in the kind's flags), or those with none.
    void mnuSelectAllClick(QObject* Sender);
    void mnuSelectFlagClick(QObject* Sender);
    void mnuSelectNoFlagClick(QObject* Sender);
    // Marks of the flags on the grid's cells, on or off; remembered across runs.
    void mnuShowMarksClick(QObject* Sender);
    // An archive from the recent-files list, opened as Open opens it, the question first.
    void OpenRecent(const QString& path);

    // Open and Import after their dialogs: the one way an archive is opened or a picture imported, from a
    // menu, the command line or a drop. They throw as the commands do; the caller shows the error.
    void OpenFile(const QString& path);
    void ImportFile(const QString& path);
    // `mosvane PATH`: opens PATH as Open does, showing a failure in the error box.
    void OpenArgument(const QString& path);

    // The preview grid's events: draws cell (ACol, ARow) into Rect; and, asked before a cell becomes
    // current, writes the boxes into the tile being left and loads them from the proposed one, or refuses
    // a cell that holds no tile.
    void grdPreviewDrawCell(QObject* Sender, int ACol, int ARow, QPainter& Canvas, const QRect& Rect);
    void grdPreviewSelectCell(QObject* Sender, int ACol, int ARow, bool& CanSelect);
    // After a press or key changed the selection: the panel shows it, one tile or several.
    void grdPreviewSelectionChange(QObject* Sender);
    // The cell's tooltip: the tile's number and the captions of its flags.
    QString grdPreviewCellHint(int ACol, int ARow) const;
    // A box clicked, pressed with Space or its letter: on several tiles at once it sets or clears its bit on
    // each of them now; on one tile it stays the working copy until the next selection request.
    void cbxAttrClick(QObject* Sender);

    // The set has tiles and differs from how it was made, opened or last saved, counting boxes not yet
    // written back.
    bool Modified() const;

    const TAttrTiles& Tiles() const { return *FTiles; }
    const QString& FileName() const { return FFileName; }
    const TRecentFiles& RecentFiles() const { return *FRecent; }

protected:
    // Shows a dialog modally and returns its modal result. The one place where the window waits for
    // the user, so a test can answer here instead.
    virtual int ExecuteModal(QDialog& dialog);
    // The close box and Exit: a changed set is asked about first.
    void closeEvent(QCloseEvent* event) override;
    // Coming back to the window: an archive another program changed meanwhile is offered for reloading.
    void changeEvent(QEvent* event) override;

    // A dropped ".TIA" opens and a dropped ".BMP" or ".PNG" imports; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    // The item runs handler with itself as Sender; what it throws ends in the error box.
    void Handle(QAction* item, void (TMainForm::*handler)(QObject*));
    // Runs a new file dialog of that kind; true with the chosen path when it was confirmed.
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
    // Flags drawn on the tile's cell, as the user sees them.
    void DrawMarks(QPainter& canvas, const QRect& rect, std::uint8_t flags) const;
    // The Edit menu and the undo history.
    void CreateEditMenu();
    void UpdateEditMenu();
    void ForgetHistory();
    // The set is as saved now, at this point of the history.
    void MarkSaved();
    // After undo or redo: panel, labels and grid show the set as the step left it.
    void AfterHistoryStep();
    // Before New, Open and close: true when the command may go on (nothing changed, saved, or let go).
    bool CanDiscardChanges();
    // Before Save writes over path: true when it may. When another program changed, replaced or deleted
    // the file since it was opened or saved here, the user says whether to write over it, reload it
    // (which this does) or leave it; about a deleted file only when the set has changes of its own.
    bool MayWriteOver(const QString& path);
    // Once per change of the open archive on disk, the offer to reload it.
    void OfferReload();
    // Open of the current path again, the question about the set's own changes first.
    void Reload();
    // The file as it is on disk now is the one the set came from or went to.
    void RememberDisk(const TDiskStamp& stamp);
    // A question of the window's, with these standard buttons (QMessageBox::StandardButtons).
    std::unique_ptr<QMessageBox> NewQuestion(const char* name, const QString& text, int buttons);

    std::unique_ptr<TAttrTiles> FTiles;
    QString FFileName;
    QUndoStack* FHistory = nullptr;
    // A change the history cannot undo (a failed import) since the set was made, opened or saved.
    bool FChangedOutsideHistory = false;
    std::unique_ptr<TFlagPanel> FPanel;
    TFileDialogs FFileDialogs;
    TRecentFiles* FRecent = nullptr;
    // FFileName as opened or last saved here, and the change to it last offered for reloading.
    TDiskStamp FDiskStamp, FOfferedStamp;
};
