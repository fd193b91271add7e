// Saves and reloads a small archive, and draws with the nine-blit routine, through the libraries alone;
// exits non-zero on any difference.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Unit1.h"
#include "canvas.h"
#include "filesig.h"
#include "tiles.h"

int main() {
    // A name of this run's own, so that runs side by side do not share a file.
    std::string path = (std::filesystem::temp_directory_path() / "consumer-check.XXXXXX").string();
    const int made = mkstemp(path.data());
    if (made < 0) return 1;
    close(made);
    TItemTiles saved;
    saved.Bitmap().SetSize(SheetWidth, 2 * TileSize);
    saved.SetCount(12);
    saved.SetAttr(11, 3);
    saved.SaveToFile(path);

    TItemTiles loaded;
    loaded.LoadFromFile(path);
    std::filesystem::remove(path);
    const bool same =
        loaded.Count() == 12 && loaded.GetAttr(11) == 3 && loaded.RowCount() == 2 && loaded.ClassName() == "TItemTiles";
    std::puts(same ? "archive round trip ok" : "archive round trip differs");

    TBitmap dest(4, 1, 24), src(2, 1, 24);
    dest.MutableImage().SetPixel(1, 0, RGB(0, 255, 0));
    src.MutableImage().SetPixel(0, 0, RGB(255, 0, 0));  // key
    src.MutableImage().SetPixel(1, 0, RGB(0, 0, 255));
    DrawTransparentBitmap(dest.Canvas().Handle(), src.Handle(), 1, 0, RGB(255, 0, 0));
    const bool drawn = dest.Pixel(1, 0) == RGB(0, 255, 0) && dest.Pixel(2, 0) == RGB(0, 0, 255);
    std::puts(drawn ? "transparent blit ok" : "transparent blit differs");
    return same && drawn ? 0 : 1;
}
