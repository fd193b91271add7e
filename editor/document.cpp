#include "document.h"

#include <QFileInfo>
#include <QUndoStack>
#include <algorithm>
#include <utility>

#include "errors.h"
#include "filesig.h"
#include "history.h"
#include "paths.h"
#include "streams.h"

namespace {
// What the file is, for a user told that it does not load.
QString KindName(TFileKind kind) {
    switch (kind) {
        case TFileKind::Empty: return TDocument::tr("空的檔案");
        case TFileKind::Archive: return TDocument::tr("圖塊檔");
        case TFileKind::Bmp: return TDocument::tr("BMP 圖檔");
        case TFileKind::Png: return TDocument::tr("PNG 圖檔");
        case TFileKind::Jpeg: return TDocument::tr("JPEG 圖檔");
        case TFileKind::Gif: return TDocument::tr("GIF 圖檔");
        case TFileKind::WebP: return TDocument::tr("WebP 圖檔");
        case TFileKind::Tiff: return TDocument::tr("TIFF 圖檔");
        case TFileKind::Qoi: return TDocument::tr("QOI 圖檔");
        case TFileKind::Unknown: break;
    }
    return {};
}

bool Readable(TFileKind kind, bool wantArchive) {
    return wantArchive ? kind == TFileKind::Archive : kind == TFileKind::Bmp || kind == TFileKind::Png;
}

// Why a load of a file of that kind failed: the kind when it is not what was wanted, else what is damaged
// in a picture; "" when neither says anything.
QString Why(TFileKind kind, bool wantArchive, const std::string& damage) {
    if (kind == TFileKind::Unknown) return {};
    if (!Readable(kind, wantArchive))
        return wantArchive ? TDocument::tr("這是%1，不是圖塊檔。").arg(KindName(kind))
                           : TDocument::tr("這是%1；只能匯入 BMP 與 PNG 圖檔。").arg(KindName(kind));
    if (wantArchive) return {};
    // The decoder's own words say what is wrong; they have no translation.
    if (!damage.empty()) return TDocument::tr("%1已損毀：%2。").arg(KindName(kind), QString::fromStdString(damage));
    return TDocument::tr("%1已損毀，或用了本程式不讀的格式。").arg(KindName(kind));
}

// Runs a load of path; when it fails and the file's kind or damage tells why, the failure says so in its
// detail, its message unchanged.
template <class F>
auto Explained(const QString& path, bool wantArchive, F&& load) -> decltype(load()) {
    try {
        return load();
    } catch (const TFileSystemError&) {
        throw;  // the system's reason says more than the kind
    } catch (const TInvalidImage& e) {
        const QString why = Why(FileKindOf(FilePath(path)), wantArchive, e.Reason());
        if (why.isEmpty()) throw;
        throw TExplainedError(e.Message(), why.toStdString());
    } catch (const Exception& e) {
        const TFileKind kind = FileKindOf(FilePath(path));
        if (Readable(kind, wantArchive) && e.Message() != SInvalidBitmap) throw;
        const QString why = Why(kind, wantArchive, {});
        if (why.isEmpty()) throw;
        throw TExplainedError(e.Message(), why.toStdString());
    }
}
}  // namespace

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
    FSheetAsOpened = false;
    FShortBy = 0;
    NoteModified();
    emit SetReplaced();
}

void TDocument::Open(const QString& path) {
    // Looked at before reading: a write that comes between is then taken for a change, not missed.
    const TDiskStamp stamp = TDiskStamp::Of(path);
    // Into a set of its own: a file that does not open leaves the one open before as it was.
    std::unique_ptr<TAttrTiles> tiles = Explained(path, true, [&] { return OpenTiles(FilePath(path)); });
    Replace(std::move(tiles));
    FSheetAsOpened = true;
    FShortBy = FTiles->Bitmap().Image().MissingBytes;
    SetFileName(path);
    RememberDisk(stamp);
    NoteModified();
    emit SetReplaced();
}

void TDocument::Reload() { Open(QString(FFileName)); }

TDiskChange TDocument::Save(const QString& path) {
    const std::string file = FilePath(path);
    // Held from the check to the rename: a writer that finishes while this waits is seen, not overwritten.
    const TLockedFile lock(file);
    const TDiskChange change = DiskChange(path);
    if (change != TDiskChange::None && TDiskStamp::Of(path) != FAllowedStamp) return change;
    const TLockedFile* held = lock.Locked() ? &lock : nullptr;
    // A short sheet is written whole, its missing pixels black, as the user was told.
    if (FSheetAsOpened && FShortBy == 0)
        FTiles->SaveFlagsToFile(file, held);
    else
        FTiles->SaveToFile(file, held);
    FShortBy = 0;
    SetFileName(path);
    RememberDisk(TDiskStamp::Of(path));
    FHistory->setClean();
    FChangedOutsideHistory = false;
    NoteModified();
    return TDiskChange::None;
}

void TDocument::AllowOverwrite(const QString& path) { FAllowedStamp = TDiskStamp::Of(path); }

TImportReport TDocument::Import(const QString& path) {
    auto before = std::make_unique<TTilesState>(*FTiles);
    const bool changedBefore = FChangedOutsideHistory || !FHistory->isClean();
    TImportReport report{FTiles->Count(), 0};
    FSheetAsOpened = false;
    FShortBy = 0;
    try {
        Explained(path, false, [&] { FTiles->ImportBitmap(FilePath(path)); });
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
    FAllowedStamp = {};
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
