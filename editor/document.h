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
    // The archive at path, of either kind, with a new history. When it does not open, an empty item set
    // stays, never a half-loaded one, the path stays as it was, and the error goes on to the caller.
    void Open(const QString& path);
    // Open of the current path again.
    void Reload();
    // Writes the set to path, which becomes the current one once the archive is written.
    void Save(const QString& path);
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
    // New or Open made another set the current one (also a failed Open).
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
    // FFileName as opened or last saved here, and the change to it last offered for reloading.
    TDiskStamp FDiskStamp, FOfferedStamp;
};
