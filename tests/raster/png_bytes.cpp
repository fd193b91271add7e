/*
 * Builds PNG files in memory from a TPngFields. BuildPng and PngScanlines share one path:
 * Scanlines runs AddPass once, or seven times for an interlaced image, and AddPass calls
 * png.Sample for each pixel and packs the bits. Only BuildPng asks for filter bytes; it then
 * deflates the rows and wraps them with PngChunk. Sample must be set before either is called on an
 * image that has pixels.
 */
#include "png_bytes.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

TPngFields PngOf(std::uint32_t width, std::uint32_t height, std::uint8_t colorType, std::uint8_t depth,
                 std::function<std::uint32_t(std::uint32_t x, std::uint32_t y, int s)> sample) {
    TPngFields png;
    png.Width = width;
    png.Height = height;
    png.ColorType = colorType;
    png.Depth = depth;
    png.Sample = std::move(sample);
    return png;
}

int PngChannels(std::uint8_t colorType) {
    switch (colorType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

TBytes Be32(std::uint32_t value) {
    return {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

TBytes PngChunk(const std::string& type, const TBytes& data) {
    TBytes chunk = Be32(std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, so it skips the first 4 bytes.
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4));
    const TBytes tail = Be32(std::uint32_t(crc));
    chunk.insert(chunk.end(), tail.begin(), tail.end());
    return chunk;
}

namespace {

// Ties go to a, then b, then c, and a decoder must break them alike. With a = 8, b = 11, c = 10, p
// is 9; a and c are both 1 away, and a wins.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Row j of a pass (counted from the pass's number, so that first rows get each filter too) filtered with
// type j % png.Filters, as the format defines each (a type past 4 is left as
// filter 0 would have it).
void Filter(const TPngFields& png, std::uint32_t j, const TBytes& row, const TBytes& prev, TBytes& out) {
    const auto type = std::uint8_t(j % std::uint32_t(png.Filters));
    // Whole bytes per pixel, at least 1: 16-bit RGB gives 6, 1-bit grey gives 0 and is raised to
    // 1.
    const std::size_t bpp = std::max(1, PngChannels(png.ColorType) * png.Depth / 8);
    out.push_back(type);
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        const int predicted = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? Paeth(a, b, c) : 0;
        // The difference wraps modulo 256: 5 predicted as 10 is stored as 251.
        out.push_back(std::uint8_t(row[i] - predicted));
    }
}

// Appends the scanlines of the pixels (x0 + i * dx, y0 + j * dy).
void AddPass(const TPngFields& png, std::uint32_t pass, std::uint32_t x0, std::uint32_t y0, std::uint32_t dx,
             std::uint32_t dy, bool filterBytes, TBytes& all) {
    const int channels = PngChannels(png.ColorType);
    TBytes prev;
    for (std::uint32_t y = y0, j = pass; y < png.Height; y += dy, ++j) {
        // A pass without columns adds no rows, not even filter bytes: an image 3 wide has nothing
        // in the pass that starts at x = 4.
        if (x0 >= png.Width) return;
        TBytes out;
        std::uint32_t acc = 0;
        int bits = 0;
        for (std::uint32_t x = x0; x < png.Width; x += dx)
            for (int s = 0; s < channels; ++s) {
                // The mask keeps a larger sample from spilling into its neighbours' bits.
                const std::uint32_t v = png.Sample(x, y, s) & ((1u << png.Depth) - 1);
                if (png.Depth == 16) {
                    out.push_back(std::uint8_t(v >> 8));
                    out.push_back(std::uint8_t(v));
                    continue;
                }
                acc = acc << png.Depth | v;
                bits += png.Depth;
                if (bits == 8) out.push_back(std::uint8_t(acc)), acc = 0, bits = 0;
            }
        // Left-aligns a partial last byte: 37 one-bit pixels leave 5 bits, shifted up by 3.
        if (bits) out.push_back(std::uint8_t(acc << (8 - bits)));
        if (!filterBytes) {
            all.insert(all.end(), out.begin(), out.end());
            continue;
        }
        // Zeros stand in for the row above a pass's first row; later rows have the same length.
        prev.resize(out.size(), 0);
        Filter(png, j, out, prev, all);
        // Filters predict from unfiltered bytes, so the packed row is kept, not Filter's output.
        prev = out;
    }
}

TBytes Scanlines(const TPngFields& png, bool filterBytes) {
    TBytes raw;
    if (!png.Interlaced) {
        AddPass(png, 0, 0, 0, 1, 1, filterBytes, raw);
        return raw;
    }
    // Each entry is x0, y0, dx, dy. An 8 x 8 image gets 1, 1, 2, 4, 8, 16 and 32 pixels, 64 in
    // all.
    const std::uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (std::uint32_t k = 0; k < 7; ++k)
        AddPass(png, k, passes[k][0], passes[k][1], passes[k][2], passes[k][3], filterBytes, raw);
    return raw;
}

}  // namespace

TBytes PngScanlines(const TPngFields& png) { return Scanlines(png, false); }

TBytes BuildPng(const TPngFields& png) {
    TBytes raw = Scanlines(png, true);
    raw.resize(raw.size() + png.Overflow, 0);
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK) throw std::runtime_error("deflateInit");
    // deflate is called just once, so the buffer must hold the whole stream from the start.
    TBytes packed(deflateBound(&z, uLong(raw.size())) + 64);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    // A sync flush writes out all the input but neither a final block nor the Adler-32.
    deflate(&z, png.EndlessDeflate ? Z_SYNC_FLUSH : Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    // After Z_FINISH the last byte belongs to the Adler-32. Changing it before PngChunk runs keeps
    // the chunk's CRC right.
    if (png.BadChecksum) packed.back() ^= 1;

    TBytes ihdr = Be32(png.Width);
    const TBytes h = Be32(png.Height);
    ihdr.insert(ihdr.end(), h.begin(), h.end());
    ihdr.insert(ihdr.end(), {png.Depth, png.ColorType, 0, 0, std::uint8_t(png.Interlaced ? 1 : 0)});
    TBytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto add = [&](const TBytes& bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); };
    add(PngChunk("IHDR", ihdr));
    add(png.Before);
    if (!png.Plte.empty()) add(PngChunk("PLTE", png.Plte));
    if (!png.Trns.empty()) add(PngChunk("tRNS", png.Trns));
    if (png.IdatSize == 0) {
        add(PngChunk("IDAT", packed));
    } else {
        add(PngChunk("IDAT", {}));
        // The last piece may be shorter: 120 bytes at size 50 give 50, 50 and 20.
        for (std::size_t at = 0; at < packed.size(); at += png.IdatSize)
            add(PngChunk("IDAT", TBytes(packed.begin() + std::ptrdiff_t(at),
                                        packed.begin() + std::ptrdiff_t(std::min(packed.size(), at + png.IdatSize)))));
    }
    add(png.After);
    add(PngChunk("IEND", {}));
    return file;
}
