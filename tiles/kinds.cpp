#include "kinds.h"

#include "tiles.h"

const TKindInfo TileKinds[KindCount] = {
    {"TTerrTiles",
     "Terrain",
     "Terrain (地形)",
     "terrain",
     {{1, "pass", "可以通過"}, {2, "target", "它是堆放箱子的目的點"}}},
    {"TItemTiles", "Items", "Objects (物品)", "items", {{1, "push", "可以推動"}, {2, "box", "它是用來堆放的箱子"}}},
};
const TKindInfo& TerrainKind = TileKinds[0];
const TKindInfo& ItemsKind = TileKinds[1];

const TKindInfo* KindByName(const std::string& name) {
    for (const TKindInfo& kind : TileKinds)
        if (name == kind.Name) return &kind;
    return nullptr;
}

int KindIndex(const TKindInfo& kind) { return int(&kind - TileKinds); }

const TKindInfo& KindOf(const TAttrTiles& tiles) { return tiles.Kind(); }

std::unique_ptr<TAttrTiles> NewTiles(const TKindInfo& kind) {
    if (&kind == &ItemsKind) return std::make_unique<TItemTiles>();
    return std::make_unique<TTerrTiles>();
}
