#include "document.h"

#include <QFileInfo>
#include <QUndoStack>
#include <algorithm>
#include <utility>

#include "history.h"
#include "paths.h"

TDocument::TDocument(QObject* parent) : QObject(parent), FTiles(NewTiles(TerrainKind)), FHistory(new QUndoStack(this)) {
    connect(FHistory, &QUndoStack::cleanChanged, this, [this] { NoteModified(); });
    connect(FHistory, &QUndoStack::indexChanged, this, [this] { NoteModified(); });
}

// The stack, a child, clears after the set has gone: nobody may hear of it then.
TDocument::~TDocument() { FHistory->blockSignals(true); }

// Save stays disabled for a set without tiles: there is nothing it could keep, and nothing to ask about.
bool TDocument::Modified() const { return FTiles->Count() != 0 && (FChangedOutsideHistory || !FHistory->isClean()); }

void TDocument::NoteModified() {
    if (Modified() == FToldModified) return;
    FToldModified = !FToldModified;
    emit ModifiedChanged(FToldModified);
}

void TDocument::Replace(std::unique_ptr<TAttrTiles> tiles) {
    // The steps refer to the set they were made on.
    FHistory->clear();
    FChangedOutsideHistory = false;
    FTiles = std::move(tiles);
}

void TDocument::New(const TKindInfo& kind) {
    Replace(NewTiles(kind));
    NoteModified();
    emit SetReplaced();
}

void TDocument::Open(const QString& path) {
    // The old set goes first; when the file does not open, an empty item set stays, never a half-loaded
    // one that Save could write over the archive opened before.
    Replace(NewTiles(ItemsKind));
    try {
        // Looked at before reading: a write that comes between is then taken for a change, not missed.
        const TDiskStamp stamp = TDiskStamp::Of(path);
        FTiles = OpenTiles(FilePath(path));
        SetFileName(path);
        RememberDisk(stamp);
    } catch (...) {
        NoteModified();
        emit SetReplaced();
        throw;
    }
    NoteModified();
    emit SetReplaced();
}

void TDocument::Reload() { Open(QString(FFileName)); }

void TDocument::Save(const QString& path) {
    FTiles->SaveToFile(FilePath(path));
    SetFileName(path);
    RememberDisk(TDiskStamp::Of(path));
    FHistory->setClean();
    FChangedOutsideHistory = false;
    NoteModified();
}

TImportReport TDocument::Import(const QString& path) {
    auto before = std::make_unique<TTilesState>(*FTiles);
    const bool changedBefore = FChangedOutsideHistory || !FHistory->isClean();
    TImportReport report{FTiles->Count(), 0};
    try {
        FTiles->ImportBitmap(FilePath(path));
    } catch (...) {
        FHistory->clear();
        FChangedOutsideHistory = changedBefore || !before->SameAs(*FTiles);
        NoteModified();
        throw;
    }
    report.CountAfter = FTiles->Count();
    FHistory->push(new TImportChange(*this, std::move(before), tr("匯入圖檔")));
    emit Imported(report);
    return report;
}

void TDocument::Undo() {
    if (FHistory->canUndo()) FHistory->undo();
}

void TDocument::Redo() {
    if (FHistory->canRedo()) FHistory->redo();
}

void TDocument::ChangeAttrs(const std::vector<int>& tiles, const std::vector<std::uint8_t>& bytes,
                            const QString& text) {
    std::vector<std::uint8_t> before;
    for (const int n : tiles) before.push_back(FTiles->GetAttr(n));
    if (before == bytes) return;
    FHistory->push(new TAttrChange(*this, tiles, std::move(before), bytes, text));
}

void TDocument::KeepFlagsOnly(int n) {
    const std::uint8_t flags = FTiles->GetAttr(n) & FlagMask;
    if (flags == FTiles->GetAttr(n)) return;
    FTiles->SetAttr(n, flags);
    emit AttrsChanged(n, n);
}

void TDocument::SetAttrs(const std::vector<int>& tiles, const std::vector<std::uint8_t>& bytes) {
    if (tiles.empty()) return;
    for (std::size_t i = 0; i < tiles.size(); ++i) FTiles->SetAttr(tiles[i], bytes[i]);
    const auto [first, last] = std::minmax_element(tiles.begin(), tiles.end());
    emit AttrsChanged(*first, *last);
}

void TDocument::Restore(const TTilesState& state) {
    state.RestoreInto(*FTiles);
    emit TilesChanged();
}

void TDocument::SetFileName(const QString& path) {
    if (path == FFileName) return;
    FFileName = path;
    emit PathChanged(FFileName);
}

void TDocument::RememberDisk(const TDiskStamp& stamp) {
    FDiskStamp = stamp;
    FOfferedStamp = stamp;
}

// A file that was missing or could not be looked at when opened or saved gives nothing to compare with.
TDiskChange TDocument::DiskChange(const QString& path) const {
    if (FFileName.isEmpty() || QFileInfo(path).absoluteFilePath() != QFileInfo(FFileName).absoluteFilePath())
        return TDiskChange::None;
    if (FDiskStamp.State != TDiskStamp::TState::Present) return TDiskChange::None;
    const TDiskStamp now = TDiskStamp::Of(path);
    if (!now.Known() || now == FDiskStamp) return TDiskChange::None;
    return now.Missing() ? TDiskChange::Deleted : TDiskChange::Changed;
}

// A deleted file has nothing to reload; Save asks about it.
bool TDocument::TakeReloadOffer() {
    if (FFileName.isEmpty() || FDiskStamp.State != TDiskStamp::TState::Present) return false;
    const TDiskStamp now = TDiskStamp::Of(FFileName);
    if (now.State != TDiskStamp::TState::Present || now == FDiskStamp || now == FOfferedStamp) return false;
    FOfferedStamp = now;
    return true;
}
