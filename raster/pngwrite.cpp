#include "pngcodec.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "pngfilter.h"
#include "pngformat.h"
#include "streams.h"

namespace {

// zlib's own default level, and what Qt's PNG writer uses unless told otherwise. The writer compresses with
// libdeflate: at the same level it packs a little tighter than zlib, in much less time (bench/README.md).
constexpr int DeflateLevel = 6;
// The image data goes out in IDAT chunks of this size (the last one shorter), so a reader that takes a
// chunk at a time never needs more.
constexpr std::size_t IdatBytes = std::size_t(1) << 18;

void PutBe32(std::uint8_t* p, std::uint32_t value) {
    p[0] = std::uint8_t(value >> 24), p[1] = std::uint8_t(value >> 16), p[2] = std::uint8_t(value >> 8);
    p[3] = std::uint8_t(value);
}

// One chunk: its length, type, data, and the CRC of type and data.
void WriteChunk(TStream& stream, const char* type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8], crc[4];
    PutBe32(head, std::uint32_t(size));
    std::memcpy(head + 4, type, 4);
    std::uint32_t sum = libdeflate_crc32(0, head + 4, 4);
    if (size) sum = libdeflate_crc32(sum, data, size);  // given a null buffer it returns the starting value
    PutBe32(crc, sum);
    stream.WriteBuffer(head, sizeof head);
    if (size) stream.WriteBuffer(data, size);
    stream.WriteBuffer(crc, sizeof crc);
}

struct TCompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using TCompressor = std::unique_ptr<libdeflate_compressor, TCompressorFree>;

}  // namespace

void WritePng(const TBitmapImage& image, TStream& stream) {
    if (image.Empty()) return;
    const bool palette = image.Indexed();
    const auto width = std::uint32_t(image.Width), height = std::uint32_t(image.Height);
    stream.WriteBuffer(PngSignature, sizeof PngSignature);

    std::uint8_t ihdr[13] = {};
    PutBe32(ihdr, width);
    PutBe32(ihdr + 4, height);
    ihdr[8] = std::uint8_t(palette ? image.BitCount : 8);
    ihdr[9] = palette ? 3 : 2;  // palette or RGB; deflate, the standard filters, not interlaced
    WriteChunk(stream, "IHDR", ihdr, sizeof ihdr);
    if (palette) {
        // The table as it is; a short one is filled with black up to the highest index in use, which is what
        // such an index shows.
        const TPixelFormat format = image.Format();
        std::size_t entries = std::min<std::size_t>(format.Mono() ? 2 : image.Colors.size(), 1u << image.BitCount);
        if (entries < (1u << image.BitCount))
            for (int y = 0; y < image.Height; ++y)
                for (int x = 0; x < image.Width; ++x)
                    entries = std::max<std::size_t>(entries, image.PixelValue(x, y) + 1);
        entries = std::max<std::size_t>(entries, 1);
        std::uint8_t plte[3 * 256];
        for (std::uint32_t i = 0; i < entries; ++i) {
            const TColor c = format.ValueToColor(i);
            plte[3 * i] = GetRValue(c), plte[3 * i + 1] = GetGValue(c), plte[3 * i + 2] = GetBValue(c);
        }
        WriteChunk(stream, "PLTE", plte, 3 * entries);
    }
    if ((image.XPelsPerMeter > 0 || image.YPelsPerMeter > 0) && image.XPelsPerMeter >= 0 && image.YPelsPerMeter >= 0) {
        std::uint8_t phys[9];
        PutBe32(phys, std::uint32_t(image.XPelsPerMeter));
        PutBe32(phys + 4, std::uint32_t(image.YPelsPerMeter));
        phys[8] = PhysPerMetre;
        WriteChunk(stream, "pHYs", phys, sizeof phys);
    }

    // The image data: every row filtered into one buffer, compressed in one call. What libpng does by
    // default: no filter for palette images, each row's best for the others.
    const std::size_t rowBytes =
        palette ? (std::size_t(width) * std::size_t(image.BitCount) + 7) / 8 : std::size_t(width) * 3;
    const std::size_t line = rowBytes + 1;
    TPixelBuffer filtered(line * height);
    if (palette) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint8_t* out = filtered.data() + y * line;
            out[0] = 0;
            std::memcpy(out + 1, image.ScanLine(int(y)), rowBytes);
        }
    } else {
        TRgbRowFilter filter(rowBytes);
        TPixelBuffer rows(2 * rowBytes);  // this row and the one above, in RGB order
        std::uint8_t* rgb = rows.data();
        std::uint8_t* above = nullptr;
        const TPackedCodec codec(image.Format());
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* row = image.ScanLine(int(y));
            if (image.BitCount == 24) {
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint8_t* p = row + 3 * x;
                    rgb[3 * x] = p[2], rgb[3 * x + 1] = p[1], rgb[3 * x + 2] = p[0];
                }
            } else {
                for (std::uint32_t x = 0; x < width; ++x) {
                    const TColor c = codec.Decode(image.PixelValue(int(x), int(y)));
                    std::uint8_t* p = rgb + 3 * std::size_t(x);
                    p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
                }
            }
            filter.Filter(rgb, above, filtered.data() + y * line);
            above = rgb;
            rgb = rgb == rows.data() ? rows.data() + rowBytes : rows.data();
        }
    }

    TPixelBuffer compressed;
    {
        const TCompressor compressor(libdeflate_alloc_compressor(DeflateLevel));
        if (!compressor) throw std::bad_alloc();
        compressed.resize(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
        const std::size_t size = libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(),
                                                          compressed.data(), compressed.size());
        // It always fits in its bound.
        if (size == 0) throw std::length_error("libdeflate_zlib_compress");
        compressed.resize(size);
    }
    TPixelBuffer().swap(filtered);  // not needed while the file is written
    for (std::size_t at = 0; at < compressed.size(); at += IdatBytes)
        WriteChunk(stream, "IDAT", compressed.data() + at, std::min(IdatBytes, compressed.size() - at));
    WriteChunk(stream, "IEND", nullptr, 0);
}
