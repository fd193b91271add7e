#pragma once
// The editor's undo steps, kept on the document's undo stack: flag changes on some tiles, and an import.
// A step sets its values through the document, which tells the window; it clears the stack before it
// replaces its set.
#include <QString>
#include <QUndoCommand>
#include <cstdint>
#include <memory>
#include <vector>

#include "tiles.h"

class TDocument;

// The attribute bytes of some tiles before and after one change.
class TAttrChange : public QUndoCommand {
public:
    TAttrChange(TDocument& document, std::vector<int> indices, std::vector<std::uint8_t> before,
                std::vector<std::uint8_t> after, const QString& text);
    void undo() override;
    void redo() override;

private:
    TDocument& FDocument;
    std::vector<int> FIndices;
    std::vector<std::uint8_t> FBefore;
    std::vector<std::uint8_t> FAfter;
};

// A sheet the history keeps: its pixels shared with the set while the set shows them, and otherwise
// packed with libdeflate at a fast level (a tile sheet's flat areas and repeated tiles pack well). Once
// packed it stays packed, so showing it again and leaving it costs no second packing. The pixels are packed
// in bands of whole tile rows, so that a band can be unpacked and compared on its own.
class TKeptSheet {
public:
    // Shares the sheet's pixels.
    explicit TKeptSheet(const TBitmap& sheet);
    ~TKeptSheet();
    TKeptSheet(const TKeptSheet&) = delete;
    TKeptSheet& operator=(const TKeptSheet&) = delete;

    // The sheet into bitmap, sharing the pixels with it: unpacked first when they were let go.
    void ShowIn(TBitmap& bitmap);
    // Packs the pixels, when not yet packed, and lets them go.
    void Pack();
    // Packs the pixels and takes them out of bitmap, which shows them, so that their memory is free before
    // another sheet comes: bitmap keeps their format without pixels (0 x 0), as an empty file imports.
    void PackOutOf(TBitmap& bitmap);
    // Whether bitmap shows these very pixels.
    bool ShownBy(const TBitmap& bitmap) const;
    std::size_t PackedBytes() const { return FPackedBytes; }

    // This sheet, with countBefore tiles, against after, with countAfter, unpacked a band at a time.
    struct TDifference {
        // ChangedTiles of the two, when countBefore > 0; else empty.
        std::vector<bool> Changed;
        // The same size, depth, colour table, masks and bytes in every row.
        bool Same = false;
    };
    TDifference Compare(std::int32_t countBefore, const TBitmapImage& after, std::int32_t countAfter) const;
    // Takes bitmap's pixels for its own shown ones when they are this sheet's in every field and byte
    // (Same above), so that one sheet imported twice is kept once: true then.
    bool Adopt(const TBitmap& bitmap);

private:
    std::unique_ptr<TBitmap> FLive;  // null once packed and not shown
    TBitmapImage FFormat;            // all but the pixels, once packed
    bool FTransparent = false;
    std::size_t FPixelBytes = 0;
    std::vector<std::vector<std::uint8_t>> FChunks;  // the pixel bytes, packed a band at a time
    std::size_t FPackedBytes = 0;
    bool FPacked = false;
};

// What an import replaces: the sheet, the count and the attribute bytes.
class TTilesState {
public:
    TTilesState(std::shared_ptr<TKeptSheet> sheet, const TAttrTiles& tiles);
    const std::shared_ptr<TKeptSheet>& Sheet() const { return FSheet; }
    // The count and bytes; the sheet goes through the document, which knows which one the set shows.
    void RestoreAttrs(TAttrTiles& tiles) const;
    // False as soon as the set may differ: another count or byte, or a sheet that is not this one.
    bool SameAs(const TAttrTiles& tiles) const;

private:
    std::shared_ptr<TKeptSheet> FSheet;
    std::vector<std::uint8_t> FAttrs;
};

// An import that has already run: the first redo, from the push, finds the set in its new state.
class TImportChange : public QUndoCommand {
public:
    TImportChange(TDocument& document, TTilesState before, TTilesState after, const QString& text);
    void undo() override;
    void redo() override;
    // The sheets both states keep, for the history's budget.
    const TTilesState& Before() const { return FBefore; }
    const TTilesState& After() const { return FAfter; }
    // Lets the sheets go: the step is out of the history's reach.
    void Forget();

private:
    TDocument& FDocument;
    TTilesState FBefore, FAfter;
    bool FDone = true;
};
