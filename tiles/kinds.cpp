/*
 * Defines the table of tile set kinds and the lookups on it. A kind is identified by the address
 * of its entry, so callers pass references into TileKinds, not copies.
 */
#include "kinds.h"

#include "tiles.h"
#include "translate.h"

const TKindInfo TileKinds[KindCount] = {
    {"TTerrTiles",
     KORRABIN_TRANSLATE_NOOP("TileKinds", "Terrain"),
     KORRABIN_TRANSLATE_NOOP("TileKinds", "Terrain (地形)"),
     "terrain",
     {{1, "pass", KORRABIN_TRANSLATE_NOOP("TileKinds", "可以通過")},
      {2, "target", KORRABIN_TRANSLATE_NOOP("TileKinds", "它是堆放箱子的目的點")}}},
    {"TItemTiles",
     KORRABIN_TRANSLATE_NOOP("TileKinds", "Items"),
     KORRABIN_TRANSLATE_NOOP("TileKinds", "Objects (物品)"),
     "items",
     {{1, "push", KORRABIN_TRANSLATE_NOOP("TileKinds", "可以推動")},
      {2, "box", KORRABIN_TRANSLATE_NOOP("TileKinds", "它是用來堆放的箱子")}}},
};
// Both marks keep 2.5 pixels from their side of the tile: 20.5 + 9 = 29.5 of 32.
const TFlagMark FlagMarks[FlagCount] = {
    {2.5, 2.5, 9, 9, 40, 200, 60, true},
    {20.5, 2.5, 9, 9, 255, 140, 0, false},
};

// Tied to the table's order: swapping its entries would swap these.
const TKindInfo& TerrainKind = TileKinds[0];
const TKindInfo& ItemsKind = TileKinds[1];

const TKindInfo* KindByName(const std::string& name) {
    for (const TKindInfo& kind : TileKinds)
        if (name == kind.Name) return &kind;
    return nullptr;
}

// Pointer subtraction, valid only for an element of TileKinds.
int KindIndex(const TKindInfo& kind) { return int(&kind - TileKinds); }

const TKindInfo& KindOf(const TAttrTiles& tiles) { return tiles.Kind(); }

std::unique_ptr<TAttrTiles> NewTiles(const TKindInfo& kind) {
    // Any entry other than ItemsKind yields a terrain set.
    if (&kind == &ItemsKind) return std::make_unique<TItemTiles>();
    return std::make_unique<TTerrTiles>();
}
