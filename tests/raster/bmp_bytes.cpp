/*
 * Assembles BMP files in memory from separate field values, and passes bitmaps to and from memory
 * streams. The headers, masks and table are gathered first, because the file header in front of
 * them states their total length; the pixels follow as given. Fields are written as they stand,
 * even where they contradict each other, so a test can describe a malformed file.
 */
#include "bmp_bytes.h"

#include "bitmap.h"
#include "streams.h"

TBytes BuildBmp(const TBmpFields& bmp) {
    TBytes head;
    AppendLe32(head, bmp.HeaderSize);
    if (bmp.HeaderSize == 12) {
        AppendLe16(head, std::uint32_t(bmp.Width));
        AppendLe16(head, std::uint32_t(bmp.Height));
        AppendLe16(head, bmp.Planes);
        AppendLe16(head, bmp.BitCount);
    } else {
        AppendLe32(head, std::uint32_t(bmp.Width));
        AppendLe32(head, std::uint32_t(bmp.Height));
        AppendLe16(head, bmp.Planes);
        AppendLe16(head, bmp.BitCount);
        AppendLe32(head, bmp.Compression);
        AppendLe32(head, bmp.SizeImage);
        AppendLe32(head, 2835);
        AppendLe32(head, 2835);
        AppendLe32(head, bmp.ClrUsed);
        AppendLe32(head, 0);
        // From 52 bytes on, the header has room for the masks itself.
        if (bmp.HeaderSize >= 52)
            for (std::uint32_t mask : bmp.Masks) AppendLe32(head, mask);
        // With no masks, this fills their place with zeros; a declared size below the bytes
        // already written cuts them off.
        head.resize(bmp.HeaderSize, 0);
    }
    if (bmp.HeaderSize < 52)
        for (std::uint32_t mask : bmp.Masks) AppendLe32(head, mask);
    head.insert(head.end(), bmp.Table.begin(), bmp.Table.end());

    TBytes file = {'B', 'M'};
    AppendLe32(file, std::uint32_t(14 + head.size() + bmp.Pixels.size()));
    AppendLe32(file, 0);
    // A 40-byte header without masks and a table of 8 bytes put the pixels at 14 + 40 + 8 = 62.
    AppendLe32(file, std::uint32_t(14 + head.size()));
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), bmp.Pixels.begin(), bmp.Pixels.end());
    return file;
}

std::string FixturePath(const std::string& name) { return std::string(RASTER_FIXTURES) + "/" + name; }

TBytes ReadFixture(const std::string& name) { return ReadFileBytes(FixturePath(name)); }

void LoadBytes(TBitmap& bitmap, const TBytes& bytes) {
    TMemoryStream stream(bytes);
    bitmap.LoadFromStream(stream);
}

TBytes SaveBytes(const TBitmap& bitmap) {
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return stream.Data();
}
