// libFuzzer target: any bytes as a BMP, then as an archive. Nothing may crash, hang, leak or touch memory
// outside its buffers; failures must be our own exceptions. Build with fuzz.sh.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bitmap.h"
#include "errors.h"
#include "streams.h"
#include "tiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(stream);
        TMemoryStream written;
        bitmap.SaveToStream(written);
        if (!bitmap.Empty()) (void)bitmap.Pixel(bitmap.Width() - 1, bitmap.Height() - 1);
    } catch (const Exception&) {
    }

    // The same bytes after an archive's fixed fields, through the file path the editor uses.
    static const std::string path = "/tmp/bmp_fuzz_" + std::to_string(::getpid()) + ".tia";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite("Varnsel_StockTTerrTiles", 1, 23, file);
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        TTerrTiles tiles;
        try {
            tiles.LoadFromFile(path);
        } catch (const Exception&) {
        }
    }
    return 0;
}
