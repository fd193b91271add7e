#include <vector>

#include "bitmap.h"
#include "errors.h"
#include "fuzz_checks.h"
#include "streams.h"

void Finding(const std::string& what) { throw TFuzzFinding(what); }

void CheckBmp(const std::uint8_t* data, std::size_t size) {
    TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(stream);
    } catch (const Exception&) {
        return;
    }
    TMemoryStream written;
    bitmap.SaveToStream(written);
    written.SetPosition(0);
    TBitmap again;
    try {
        again.LoadFromStream(written);
    } catch (const Exception& e) {
        Finding("a bitmap that loaded saves to a BMP that does not: " + e.Message());
    }
    const TBitmapImage &a = bitmap.Image(), &b = again.Image();
    // A bitmap without pixels writes nothing, and reads back as 0 x 0 whatever width or height it had.
    if (a.Empty() || b.Empty()) {
        if (a.Empty() != b.Empty()) Finding("a bitmap gains or loses its pixels when saved and loaded again");
        return;
    }
    if (a.Width != b.Width || a.Height != b.Height) Finding("the size changes when saved and loaded again");
    if (a.BitCount != b.BitCount || a.Colors != b.Colors) Finding("the format changes when saved and loaded again");
    // Same depth and table: the stored rows must be the same bytes.
    if (!a.SameRows(b)) Finding("the pixels change when saved and loaded again");
}
