#include "bmp_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bitmap.h"
#include "streams.h"

namespace {

void Append16(TBytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Append32(TBytes& out, std::uint32_t v) {
    Append16(out, v & 0xFFFF);
    Append16(out, v >> 16);
}

}  // namespace

TBytes BuildBmp(const TBmpFields& bmp) {
    TBytes head;
    Append32(head, bmp.HeaderSize);
    if (bmp.HeaderSize == 12) {
        Append16(head, std::uint32_t(bmp.Width));
        Append16(head, std::uint32_t(bmp.Height));
        Append16(head, bmp.Planes);
        Append16(head, bmp.BitCount);
    } else {
        Append32(head, std::uint32_t(bmp.Width));
        Append32(head, std::uint32_t(bmp.Height));
        Append16(head, bmp.Planes);
        Append16(head, bmp.BitCount);
        Append32(head, bmp.Compression);
        Append32(head, bmp.SizeImage);
        Append32(head, 2835);
        Append32(head, 2835);
        Append32(head, bmp.ClrUsed);
        Append32(head, 0);
        // From 52 bytes on, the header has room for the masks itself.
        if (bmp.HeaderSize >= 52)
            for (std::uint32_t mask : bmp.Masks) Append32(head, mask);
        head.resize(bmp.HeaderSize, 0);
    }
    if (bmp.HeaderSize < 52)
        for (std::uint32_t mask : bmp.Masks) Append32(head, mask);
    head.insert(head.end(), bmp.Table.begin(), bmp.Table.end());

    TBytes file = {'B', 'M'};
    Append32(file, std::uint32_t(14 + head.size() + bmp.Pixels.size()));
    Append32(file, 0);
    Append32(file, std::uint32_t(14 + head.size()));
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), bmp.Pixels.begin(), bmp.Pixels.end());
    return file;
}

std::uint32_t Get32(const TBytes& data, std::size_t at) {
    return std::uint32_t(data.at(at)) | std::uint32_t(data.at(at + 1)) << 8 | std::uint32_t(data.at(at + 2)) << 16 |
           std::uint32_t(data.at(at + 3)) << 24;
}

std::uint16_t Get16(const TBytes& data, std::size_t at) { return std::uint16_t(data.at(at) | data.at(at + 1) << 8); }

void Put32(TBytes& data, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) data.at(at + i) = std::uint8_t(value >> (8 * i));
}

std::string FixturePath(const std::string& name) { return std::string(RASTER_FIXTURES) + "/" + name; }

TBytes ReadFixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void LoadBytes(TBitmap& bitmap, const TBytes& bytes) {
    TMemoryStream stream(bytes);
    bitmap.LoadFromStream(stream);
}

TBytes SaveBytes(const TBitmap& bitmap) {
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return stream.Data();
}
