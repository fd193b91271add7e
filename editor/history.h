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

// What an import replaces: the sheet (its pixels shared with the set until one side changes them), the
// count and the attribute bytes.
class TTilesState {
public:
    explicit TTilesState(const TAttrTiles& tiles);
    void RestoreInto(TAttrTiles& tiles) const;
    // False as soon as the set may differ: another count or byte, or a sheet that is not this one.
    bool SameAs(const TAttrTiles& tiles) const;

private:
    std::unique_ptr<TBitmap> FSheet;
    std::vector<std::uint8_t> FAttrs;
};

// An import that has already run: the first redo, from the push, finds the set in its new state.
class TImportChange : public QUndoCommand {
public:
    TImportChange(TDocument& document, std::unique_ptr<TTilesState> before, const QString& text);
    void undo() override;
    void redo() override;

private:
    TDocument& FDocument;
    std::unique_ptr<TTilesState> FBefore;
    TTilesState FAfter;
    bool FDone = true;
};
