#include "document.h"

#include <QFileInfo>
#include <QUndoStack>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "errors.h"
#include "filesig.h"
#include "history.h"
#include "language.h"
#include "paths.h"
#include "settings.h"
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

// The window's words for what the picture readers find damaged; their English translations are the
// readers' own texts, which tia prints.
struct TDamageCaption {
    const char* Text;     // the reader's
    const char* Caption;  // the window's source text
};
const TDamageCaption DamageCaptions[] = {
    {SPngEnds, QT_TRANSLATE_NOOP("TDocument", "PNG 檔案在圖像結束之前就結束了")},
    {SPngChunkTooLong, QT_TRANSLATE_NOOP("TDocument", "PNG：有一個區塊的長度超過 PNG 允許的上限")},
    {SPngDataEnds, QT_TRANSLATE_NOOP("TDocument", "PNG 的圖像資料在圖像結束之前就結束了")},
    {SPngDataEndless, QT_TRANSLATE_NOOP("TDocument", "PNG 的圖像資料沒有結尾")},
    {SPngDataPastImage, QT_TRANSLATE_NOOP("TDocument", "PNG 的圖像資料超出了圖像")},
    {SPngIdatChecksum, QT_TRANSLATE_NOOP("TDocument", "PNG：有一個 IDAT 區塊的檢查碼不對")},
    {SPngStreamDamaged, QT_TRANSLATE_NOOP("TDocument", "PNG 的 IDAT 資料流已損壞（%s）")},
    {SPngIendData, QT_TRANSLATE_NOOP("TDocument", "PNG：IEND 區塊帶有資料")},
    {SPngIendChecksum, QT_TRANSLATE_NOOP("TDocument", "PNG：IEND 區塊的檢查碼不對")},
    {SPngChunkAfterData, QT_TRANSLATE_NOOP("TDocument", "PNG：圖像資料之後還有 %s 區塊")},
    {SPngChunkChecksum, QT_TRANSLATE_NOOP("TDocument", "PNG：%s 區塊的檢查碼不對")},
    {SPngRowFilter, QT_TRANSLATE_NOOP("TDocument", "PNG 的圖像資料用了 PNG 沒有定義的列篩選法")},
    {SPngLibrary, QT_TRANSLATE_NOOP("TDocument", "PNG：%s")},
    {SPngNoImageData, QT_TRANSLATE_NOOP("TDocument", "PNG：沒有圖像資料")},
    {STooManyPixels, QT_TRANSLATE_NOOP("TDocument", "%s 像素超過一張圖片所能容納的")},
    {SBmpEndsInHeaders, QT_TRANSLATE_NOOP("TDocument", "BMP 檔案在標頭之中就結束了")},
    {SBmpNoSignature, QT_TRANSLATE_NOOP("TDocument", "BMP 檔案的開頭不是 BM")},
    {SBmpPlanes, QT_TRANSLATE_NOOP("TDocument", "BMP 的平面數是 %s，不是 1")},
    {SBmpNegativeWidth, QT_TRANSLATE_NOOP("TDocument", "BMP 的寬度是負數")},
    {SBmpCompression, QT_TRANSLATE_NOOP("TDocument", "BMP 的壓縮方式 %s 不是本程式能讀的")},
    {SBmpBitCount, QT_TRANSLATE_NOOP("TDocument", "BMP 的每像素 %s 位元與它的標頭和壓縮方式不合")},
    {SBmpRleTopDown, QT_TRANSLATE_NOOP("TDocument", "BMP 以行程編碼壓縮，卻從最上面一列開始存放")},
    {SBmpTableTooLong, QT_TRANSLATE_NOOP("TDocument", "BMP 的色彩表有 %s 項，超過像素的上限")},
    {SBmpEndsInTable, QT_TRANSLATE_NOOP("TDocument", "BMP 檔案在色彩表之中就結束了")},
};

}  // namespace

// A reason the window has no words of its own for shows the core's, translated where a translation has it.
QString DamageText(const TDamage& damage) {
    const auto own = std::find_if(std::begin(DamageCaptions), std::end(DamageCaptions),
                                  [&](const TDamageCaption& c) { return std::strcmp(c.Text, damage.Text) == 0; });
    QString text = own != std::end(DamageCaptions) ? TDocument::tr(own->Caption) : CoreText("ImageDamage", damage.Text);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) text.replace(at, 2, QString::fromStdString(damage.Arg));
    return text;
}

namespace {
// Why a load of a file of that kind failed: the kind when it is not what was wanted, else what is damaged
// in a picture; "" when neither says anything.
QString Why(TFileKind kind, bool wantArchive, const TDamage* damage) {
    if (kind == TFileKind::Unknown) return {};
    if (!Readable(kind, wantArchive))
        return wantArchive ? TDocument::tr("這是%1，不是圖塊檔。").arg(KindName(kind))
                           : TDocument::tr("這是%1；只能匯入 BMP 與 PNG 圖檔。").arg(KindName(kind));
    if (wantArchive) return {};
    if (damage) return TDocument::tr("%1已損毀：%2。").arg(KindName(kind), DamageText(*damage));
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
    } catch (const TImageDamage& e) {
        const QString why = Why(FileKindOf(FilePath(path)), wantArchive, &e.Damage());
        if (why.isEmpty()) throw;
        throw TExplainedError(e.Message(), why.toStdString());
    } catch (const Exception& e) {
        const TFileKind kind = FileKindOf(FilePath(path));
        if (Readable(kind, wantArchive) && e.Message() != SInvalidBitmap) throw;
        const QString why = Why(kind, wantArchive, nullptr);
        if (why.isEmpty()) throw;
        throw TExplainedError(e.Message(), why.toStdString());
    }
}

// Per archive, under its absolute path (escaped: a key's slashes would make groups).
QString SheetFileKey(const QString& archive) {
    return QStringLiteral("SheetFiles/") +
           QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(archive).absoluteFilePath()));
}

// Once per change of the file at path on disk since known was taken; offered is the change last offered.
bool TakeChangeOffer(const QString& path, const TDiskStamp& known, TDiskStamp& offered) {
    if (path.isEmpty() || known.State != TDiskStamp::TState::Present) return false;
    const TDiskStamp now = TDiskStamp::Of(path);
    if (now.State != TDiskStamp::TState::Present || now == known || now == offered) return false;
    offered = now;
    return true;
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
    ClearHistory();
    FChangedOutsideHistory = false;
    FTiles = std::move(tiles);
    FShown.reset();
    FSheetFile.clear();
    FSheetStamp = FSheetOffered = TDiskStamp();
    ClearMarks();
}

void TDocument::ClearHistory() {
    FHistory->clear();
    FFloor = 0;
}

// Also the end of the last import's note, which the window shows until the marks go.
void TDocument::ClearMarks() {
    FMarked.clear();
    emit MarksChanged();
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
    RecallSheetFile(path);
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
    RememberSheetFile();
    ClearMarks();
    NoteModified();
    return TDiskChange::None;
}

void TDocument::AllowOverwrite(const QString& path) { FAllowedStamp = TDiskStamp::Of(path); }

std::shared_ptr<TKeptSheet> TDocument::ShownSheet() {
    if (!FShown || !FShown->ShownBy(FTiles->Bitmap())) FShown = std::make_shared<TKeptSheet>(FTiles->Bitmap());
    return FShown;
}

TImportReport TDocument::Import(const QString& path) {
    const std::shared_ptr<TKeptSheet> old = ShownSheet();
    TTilesState before(old, *FTiles);
    const bool changedBefore = FChangedOutsideHistory || !FHistory->isClean();
    TImportReport report;
    report.CountBefore = FTiles->Count();
    for (int n = 0; n < report.CountBefore; ++n)
        if (FTiles->GetAttr(n) & FlagMask) ++report.FlaggedDropped;  // less those that stay, below
    const TDiskStamp stamp = TDiskStamp::Of(path);
    // The old sheet goes packed before the new one is read, so that the two are never whole side by side;
    // the changed tiles are found from its packed form.
    old->PackOutOf(FTiles->Bitmap());
    const TBitmapImage* const letGo = &FTiles->Bitmap().Image();
    std::vector<bool> marked;
    FSheetAsOpened = false;
    FShortBy = 0;
    try {
        TReadFacts facts;
        Explained(path, false, [&] { FTiles->ImportBitmap(FilePath(path), &facts); });
        report.CountAfter = FTiles->Count();
        report.Findings = ImportFindings(facts, report.CountAfter);
        for (int n = 0; n < std::min(report.CountBefore, report.CountAfter); ++n)
            if (FTiles->GetAttr(n) & FlagMask) --report.FlaggedDropped;
        TKeptSheet::TDifference difference =
            old->Compare(report.CountBefore, FTiles->Bitmap().Image(), report.CountAfter);
        // The same pixels as before (the same sheet again) are kept once.
        if (difference.Same) old->Adopt(FTiles->Bitmap());
        if (report.CountBefore > 0) {
            marked = std::move(difference.Changed);
            report.Added = std::max(0, report.CountAfter - report.CountBefore);
            report.Removed = std::max(0, report.CountBefore - report.CountAfter);
            report.Changed = int(std::count(marked.begin(), marked.end(), true)) - report.Added;
        }
        TTilesState after(ShownSheet(), *FTiles);
        FHistory->push(new TImportChange(*this, std::move(before), std::move(after), tr("匯入圖檔")));
    } catch (...) {
        if (&FTiles->Bitmap().Image() == letGo) ShowAgain(*old);
        ClearHistory();
        FChangedOutsideHistory = changedBefore || !before.SameAs(*FTiles);
        NoteModified();
        throw;
    }
    FSheetFile = QFileInfo(path).absoluteFilePath();
    FSheetStamp = FSheetOffered = stamp;
    RememberSheetFile();
    KeepBudget();
    FMarked = std::move(marked);
    emit MarksChanged();
    emit Imported(report);
    return report;
}

TImportReport TDocument::Reimport() { return Import(FSheetFile); }

bool TDocument::TakeReimportOffer() { return TakeChangeOffer(FSheetFile, FSheetStamp, FSheetOffered); }

void TDocument::RememberSheetFile() {
    if (FFileName.isEmpty() || FSheetFile.isEmpty()) return;
    EditorSettings()->setValue(SheetFileKey(FFileName), FSheetFile);
}

// The stamp is the file as it is now: only a later change is offered.
void TDocument::RecallSheetFile(const QString& path) {
    FSheetFile = EditorSettings()->value(SheetFileKey(path)).toString();
    FSheetStamp = FSheetOffered = FSheetFile.isEmpty() ? TDiskStamp() : TDiskStamp::Of(FSheetFile);
}

void TDocument::Undo() {
    if (CanUndo()) FHistory->undo();
}

void TDocument::Redo() {
    if (FHistory->canRedo()) FHistory->redo();
}

bool TDocument::CanUndo() const { return FHistory->canUndo() && FHistory->index() > FFloor; }

QString TDocument::UndoText() const {
    const QString step = CanUndo() ? FHistory->undoText() : QString();
    if (FFloor == 0) return step;
    const QString gone = tr("（更早的步驟已超出記錄上限）");
    return step.isEmpty() ? gone : step + gone;
}

void TDocument::SetHistoryBudget(std::size_t bytes) {
    FBudget = bytes;
    KeepBudget();
}

std::size_t TDocument::HistoryBytes() const {
    std::set<const TKeptSheet*> sheets;
    for (int i = FFloor; i < FHistory->count(); ++i)
        if (const auto* step = dynamic_cast<const TImportChange*>(FHistory->command(i)))
            for (const TTilesState* state : {&step->Before(), &step->After()})
                if (state->Sheet()) sheets.insert(state->Sheet().get());
    std::size_t bytes = 0;
    for (const TKeptSheet* sheet : sheets) bytes += sheet->PackedBytes();
    return bytes;
}

// Only steps already done go: the set's own state, and the steps Redo would bring back, stay in reach.
void TDocument::KeepBudget() {
    while (HistoryBytes() > FBudget) {
        int oldest = -1;
        for (int i = FFloor; i < FHistory->index() && oldest < 0; ++i)
            if (dynamic_cast<const TImportChange*>(FHistory->command(i))) oldest = i;
        if (oldest < 0) return;
        for (int i = FFloor; i <= oldest; ++i)
            if (auto* step = dynamic_cast<TImportChange*>(const_cast<QUndoCommand*>(FHistory->command(i))))
                step->Forget();
        FFloor = oldest + 1;
    }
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

// One sheet whole at a time: the one shown is packed and let go before the other is unpacked.
void TDocument::Restore(const TTilesState& state) {
    const std::shared_ptr<TKeptSheet> was = ShownSheet();
    if (state.Sheet() != was) {
        was->PackOutOf(FTiles->Bitmap());
        try {
            state.Sheet()->ShowIn(FTiles->Bitmap());
        } catch (...) {
            ShowAgain(*was);
            throw;
        }
    }
    state.RestoreAttrs(*FTiles);
    FShown = state.Sheet();
    ClearMarks();
    emit TilesChanged();
}

// The memory a failed unpack or read asked for is free again, so the sheet let go for it unpacks; should
// even that fail, the set is left without tiles rather than with tiles and no pixels.
void TDocument::ShowAgain(TKeptSheet& sheet) noexcept {
    try {
        sheet.ShowIn(FTiles->Bitmap());
    } catch (...) {
        FTiles->SetCount(0);
        FChangedOutsideHistory = true;
    }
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
bool TDocument::TakeReloadOffer() { return TakeChangeOffer(FFileName, FDiskStamp, FOfferedStamp); }
