#pragma once
// The document under the editor's window: the current tile set, its archive's path, the undo history and
// what the disk held when the set was opened or saved. No widgets: the window follows its signals.
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "diskstamp.h"
#include "kinds.h"
#include "tiles.h"

class QUndoStack;
class TTilesState;

// What an import changed.
struct TImportReport {
    int CountBefore = 0;
    int CountAfter = 0;
};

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
    void ModifiedChanged(bool modified);

private:
    // Makes tiles the current set, quietly: the caller signals.
    void Replace(std::unique_ptr<TAttrTiles> tiles);
    void SetFileName(const QString& path);
    void RememberDisk(const TDiskStamp& stamp);
    // Signals ModifiedChanged when Modified() is no longer what it last told.
    void NoteModified();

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
};
