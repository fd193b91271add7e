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

TBytes BuildBmp(const TBmpSpec& spec) {
    TBytes head;
    Append32(head, spec.HeaderSize);
    if (spec.HeaderSize == 12) {
        Append16(head, std::uint32_t(spec.Width));
        Append16(head, std::uint32_t(spec.Height));
        Append16(head, spec.Planes);
        Append16(head, spec.BitCount);
    } else {
        Append32(head, std::uint32_t(spec.Width));
        Append32(head, std::uint32_t(spec.Height));
        Append16(head, spec.Planes);
        Append16(head, spec.BitCount);
        Append32(head, spec.Compression);
        Append32(head, spec.SizeImage);
        Append32(head, 2835);
        Append32(head, 2835);
        Append32(head, spec.ClrUsed);
        Append32(head, 0);
        // From 52 bytes on, the header has room for the masks itself.
        if (spec.HeaderSize >= 52)
            for (std::uint32_t mask : spec.Masks) Append32(head, mask);
        head.resize(spec.HeaderSize, 0);
    }
    if (spec.HeaderSize < 52)
        for (std::uint32_t mask : spec.Masks) Append32(head, mask);
    head.insert(head.end(), spec.Table.begin(), spec.Table.end());

    TBytes file = {'B', 'M'};
    Append32(file, std::uint32_t(14 + head.size() + spec.Pixels.size()));
    Append32(file, 0);
    Append32(file, std::uint32_t(14 + head.size()));
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), spec.Pixels.begin(), spec.Pixels.end());
    return file;
}

std::uint32_t Get32(const TBytes& data, std::size_t at) {
    return std::uint32_t(data.at(at)) | std::uint32_t(data.at(at + 1)) << 8 | std::uint32_t(data.at(at + 2)) << 16 |
           std::uint32_t(data.at(at + 3)) << 24;
}

std::uint16_t Get16(const TBytes& data, std::size_t at) {
    return std::uint16_t(data.at(at) | data.at(at + 1) << 8);
}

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
