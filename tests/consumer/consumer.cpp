// Saves and reloads a small archive through the libraries alone; exits non-zero on any difference.
#include <cstdio>
#include <filesystem>

#include "filesig.h"
#include "tiles.h"

int main() {
    const auto path = std::filesystem::temp_directory_path() / "consumer-check.tia";
    TItemTiles saved;
    saved.Bitmap().SetSize(SheetWidth, 2 * TileSize);
    saved.SetCount(12);
    saved.SetAttr(11, 3);
    saved.SaveToFile(path.string());

    TItemTiles loaded;
    loaded.LoadFromFile(path.string());
    std::filesystem::remove(path);
    const bool same = loaded.Count() == 12 && loaded.GetAttr(11) == 3 && loaded.RowCount() == 2 &&
                      loaded.ClassName() == "TItemTiles";
    std::puts(same ? "archive round trip ok" : "archive round trip differs");
    return same ? 0 : 1;
}
