/*
 * Undo steps that write stored bytes or whole-set snapshots back into the tile set they refer to.
 * Pushing a step calls redo at once: that first applies a flag change, while an import starts out
 * marked as done.
 */
#include "history.h"

#include <utility>

TAttrChange::TAttrChange(TAttrTiles& tiles, std::vector<int> indices, std::vector<std::uint8_t> before,
                         std::vector<std::uint8_t> after, const QString& text)
    : QUndoCommand(text),
      FTiles(tiles),
      FIndices(std::move(indices)),
      FBefore(std::move(before)),
      FAfter(std::move(after)) {}

void TAttrChange::undo() { Apply(FBefore); }

void TAttrChange::redo() { Apply(FAfter); }

// Bytes pair with indices by position: {3, 7} with {1, 0} gives tile 3 the byte 1 and tile 7 the
// byte 0.
void TAttrChange::Apply(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < FIndices.size(); ++i) FTiles.SetAttr(FIndices[i], bytes[i]);
}

TTilesState::TTilesState(const TAttrTiles& tiles) : FSheet(std::make_unique<TBitmap>()) {
    FSheet->Assign(tiles.Bitmap());
    FAttrs.reserve(std::size_t(tiles.Count()));
    for (int i = 0; i < tiles.Count(); ++i) FAttrs.push_back(tiles.GetAttr(i));
}

void TTilesState::RestoreInto(TAttrTiles& tiles) const {
    tiles.SetCount(std::int32_t(FAttrs.size()));
    for (std::size_t i = 0; i < FAttrs.size(); ++i) tiles.SetAttr(int(i), FAttrs[i]);
    tiles.Bitmap().Assign(*FSheet);
}

bool TTilesState::SameAs(const TAttrTiles& tiles) const {
    // Compares image addresses, not pixels, so an equal picture held separately counts as
    // different.
    if (&tiles.Bitmap().Image() != &FSheet->Image() || std::size_t(tiles.Count()) != FAttrs.size()) return false;
    for (std::size_t i = 0; i < FAttrs.size(); ++i)
        if (tiles.GetAttr(int(i)) != FAttrs[i]) return false;
    return true;
}

// FAfter is captured here, so construct this only after the import has changed the set.
TImportChange::TImportChange(TAttrTiles& tiles, std::unique_ptr<TTilesState> before, const QString& text)
    : QUndoCommand(text), FTiles(tiles), FBefore(std::move(before)), FAfter(tiles) {}

void TImportChange::undo() {
    FBefore->RestoreInto(FTiles);
    FDone = false;
}

void TImportChange::redo() {
    if (!FDone) FAfter.RestoreInto(FTiles);
    FDone = true;
}
