// Saves a small terrain archive through the tile core: save_archive PATH. Built in the tree for the
// file-type checks, and against an installed core to show that its headers and libraries suffice.
#include <cstdio>
#include <exception>

#include "tiles.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: save_archive PATH\n", stderr);
        return 2;
    }
    try {
        TTerrTiles tiles;
        tiles.Bitmap().SetSize(SheetWidth, TileSize);
        tiles.SetCount(TilesPerRow);
        tiles.SetAttr(3, 2);
        tiles.SaveToFile(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "save_archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
