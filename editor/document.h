#pragma once
// The document under the editor's window: the current tile set, its archive's path, the undo history and
// what the disk held when the set was opened or saved. No widgets: the window follows its signals.
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "diskstamp.h"
#include "errors.h"
#include "importreport.h"
#include "kinds.h"
#include "tiles.h"

class QUndoStack;
class TKeptSheet;
class TTilesState;

// What an import changed.
struct TImportReport {
    int CountBefore = 0;
    int CountAfter = 0;
    // What the import rules did to the picture: columns cut or filled, rows cut, tiles lost, alpha dropped.
    std::vector<TReportLine> Findings;
    // Tiles past the new count that carried a flag: their flags are gone until Undo.
    int FlaggedDropped = 0;
    // Against a set that had tiles: tiles whose colours changed, tiles added and tiles removed.
    int Changed = 0, Added = 0, Removed = 0;
};

// What a picture reader found damaged, in the window's language, its "%s" filled.
QString DamageText(const TDamage& damage);

// What another program did to the open archive since it was opened or saved here.
enum class TDiskChange { None, Changed, Deleted };

class TDocument : public QObject {
    Q_OBJECT
public:
    // Starts with an empty terrain set and no path.
    explicit TDocument(QObject* parent = nullptr);
    ~TDocument() override;

    // Always a set of one of the kinds; replaced only by New and Open.
    const TAttrTiles& Tiles() const { return *FTiles; }
    // Empty until an Open or a Save succeeds; New keeps it.
    const QString& FileName() const { return FFileName; }
    QUndoStack& History() const { return *FHistory; }
    // The set has tiles and differs from how it was made, opened or last saved.
    bool Modified() const;

    // A new, empty set of that kind; a new history.
    void New(const TKindInfo& kind);
    // The archive at path, of either kind, with a new history. When it does not open, everything stays as
    // it was (the set, the path, the history, the modified state) and the error goes on to the caller; an
    // error about a file of another kind or a damaged one says so in its detail (TExplainedError).
    void Open(const QString& path);
    // Open of the current path again.
    void Reload();
    // Pixel bytes the sheet lacked when its archive was opened (they show black), until a save writes the
    // sheet whole or an import replaces it; 0 otherwise.
    std::uint64_t ShortBy() const { return FShortBy; }
    // Writes the set to path, which becomes the current one once the archive is written, and returns None.
    // Under the archive's lock, taken first: when another program changed or deleted path since it was
    // opened or saved here (DiskChange), nothing is written and that change is returned, unless the disk
    // still holds what AllowOverwrite saw. When only flags changed since the set was opened from path, the
    // sheet's bytes are copied from the archive as they are stored.
    TDiskChange Save(const QString& path);
    // The user agreed to write over what path holds now: the next Save there goes ahead while it still does.
    void AllowOverwrite(const QString& path);
    // Makes the picture at path the tile sheet, as one undo step. A failed import leaves what it changed
    // and starts a new history: its changes and the ones before it cannot be undone.
    TImportReport Import(const QString& path);
    void Undo();
    void Redo();
    // Undo within the history's reach: past its budget the oldest import steps and all before them go.
    bool CanUndo() const;
    // The step Undo would take back, and, once steps went for the budget, that the history reaches no
    // further; empty when there is nothing to say.
    QString UndoText() const;
    // Bytes the history may hold in packed sheets (docs/editing.md); past them the oldest import steps go.
    static constexpr std::size_t DefaultHistoryBudget = std::size_t(48) << 20;
    void SetHistoryBudget(std::size_t bytes);
    // Packed sheet bytes the history holds now.
    std::size_t HistoryBytes() const;

    // The picture last imported into this archive (remembered per archive across runs), empty when none.
    const QString& SheetFile() const { return FSheetFile; }
    // Import of SheetFile again.
    TImportReport Reimport();
    // Once per change of SheetFile on disk while the set is open: true when another program changed it
    // since it was imported and since the last time this answered true.
    bool TakeReimportOffer();
    // Tiles the last import into a set with tiles changed or added: marked on the grid until the next
    // Save, Open or New, or an Undo or Redo of an import.
    bool Marked(int n) const { return n >= 0 && std::size_t(n) < FMarked.size() && FMarked[std::size_t(n)]; }

    // Sets the bytes of the given tiles as one undo step named text; nothing when none changes.
    void ChangeAttrs(const std::vector<int>& tiles, const std::vector<std::uint8_t>& bytes, const QString& text);
    // Clears the bits of tile n that are no flag: no step of the user's, so neither a history step nor a
    // change to ask about.
    void KeepFlagsOnly(int n);

    // For the undo steps: the bytes of some tiles, and the whole content an import replaced.
    void SetAttrs(const std::vector<int>& tiles, const std::vector<std::uint8_t>& bytes);
    void Restore(const TTilesState& state);

    // What another program did to path, when it is the current one and the disk was looked at when it was
    // opened or saved here; None otherwise.
    TDiskChange DiskChange(const QString& path) const;
    // Once per change of the current archive on disk (not a deletion): true when another program changed
    // it since it was opened or saved here and since the last time this answered true.
    bool TakeReloadOffer();

signals:
    // New or Open made another set the current one (a failed Open leaves it and says nothing).
    void SetReplaced();
    // The count, the sheet and the bytes may all have changed: an import undone or redone.
    void TilesChanged();
    // An import took the picture as the sheet.
    void Imported(const TImportReport& report);
    // Bytes of tiles first to last changed, by a step, its undo or redo, or KeepFlagsOnly.
    void AttrsChanged(int first, int last);
    void PathChanged(const QString& path);
    // The marks of changed and added tiles came or went: a Save, Open, New, import or its Undo or Redo.
    void MarksChanged();
    void ModifiedChanged(bool modified);

private:
    // Makes tiles the current set, quietly: the caller signals.
    void Replace(std::unique_ptr<TAttrTiles> tiles);
    void SetFileName(const QString& path);
    void RememberDisk(const TDiskStamp& stamp);
    // Signals ModifiedChanged when Modified() is no longer what it last told.
    void NoteModified();
    // The kept sheet the set shows, made when there is none yet.
    std::shared_ptr<TKeptSheet> ShownSheet();
    // Shows sheet again after the pixels that were to replace it did not come.
    void ShowAgain(TKeptSheet& sheet) noexcept;
    void ClearHistory();
    void ClearMarks();
    // Drops the oldest import steps while the packed sheets are past the budget.
    void KeepBudget();
    // The sheet file remembered for the archive at path.
    void RecallSheetFile(const QString& path);
    void RememberSheetFile();

    std::unique_ptr<TAttrTiles> FTiles;
    QString FFileName;
    QUndoStack* FHistory = nullptr;
    // A change the history cannot undo (a failed import) since the set was made, opened or saved.
    bool FChangedOutsideHistory = false;
    bool FToldModified = false;
    // FFileName as opened or last saved here, the change to it last offered for reloading, and what a save
    // may write over.
    TDiskStamp FDiskStamp, FOfferedStamp, FAllowedStamp;
    // No import (done, undone or failed) since the set was opened: a save of it copies the stored sheet.
    bool FSheetAsOpened = false;
    std::uint64_t FShortBy = 0;
    std::shared_ptr<TKeptSheet> FShown;
    // Steps below this index are out of reach: the budget let their sheets go.
    int FFloor = 0;
    std::size_t FBudget = DefaultHistoryBudget;
    std::vector<bool> FMarked;
    QString FSheetFile;
    // SheetFile as imported, and the change to it last offered for importing again.
    TDiskStamp FSheetStamp, FSheetOffered;
};
