#include "history.h"

#include <utility>

#include "document.h"

TAttrChange::TAttrChange(TDocument& document, std::vector<int> indices, std::vector<std::uint8_t> before,
                         std::vector<std::uint8_t> after, const QString& text)
    : QUndoCommand(text),
      FDocument(document),
      FIndices(std::move(indices)),
      FBefore(std::move(before)),
      FAfter(std::move(after)) {}

void TAttrChange::undo() { FDocument.SetAttrs(FIndices, FBefore); }

void TAttrChange::redo() { FDocument.SetAttrs(FIndices, FAfter); }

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
    if (&tiles.Bitmap().Image() != &FSheet->Image() || std::size_t(tiles.Count()) != FAttrs.size()) return false;
    for (std::size_t i = 0; i < FAttrs.size(); ++i)
        if (tiles.GetAttr(int(i)) != FAttrs[i]) return false;
    return true;
}

TImportChange::TImportChange(TDocument& document, std::unique_ptr<TTilesState> before, const QString& text)
    : QUndoCommand(text), FDocument(document), FBefore(std::move(before)), FAfter(document.Tiles()) {}

void TImportChange::undo() {
    FDone = false;
    FDocument.Restore(*FBefore);
}

void TImportChange::redo() {
    if (FDone) return;
    FDone = true;
    FDocument.Restore(FAfter);
}
