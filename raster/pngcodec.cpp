#include "pngcodec.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "errors.h"
#include "streams.h"

namespace {

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int ZlibLevel = 6;  // zlib's own default, and what Qt's PNG writer uses unless told otherwise
constexpr std::uint8_t PhysPerMetre = 1;

struct TContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using TContext = std::unique_ptr<spng_ctx, TContextFree>;

TContext NewContext(int flags) {
    TContext ctx(spng_ctx_new(flags));
    if (!ctx) throw std::bad_alloc();
    return ctx;
}

// Follows the chunks libspng reads and inflates the image data a second time, into nowhere: libspng stops
// at the image's last row and would take a compressed stream that never ends, or one that goes on for
// gigabytes past the image, as whole.
class TIdatWatch {
public:
    explicit TIdatWatch(TStream& stream) : FStream(stream) {
        if (inflateInit(&FZ) != Z_OK) throw std::bad_alloc();
    }
    ~TIdatWatch() { inflateEnd(&FZ); }
    TIdatWatch(const TIdatWatch&) = delete;
    TIdatWatch& operator=(const TIdatWatch&) = delete;

    std::uint64_t Expected = 0;  // filter bytes and scanlines, all passes

    // libspng asks for a few bytes at a time (chunk headers, CRCs, parts of rows): served from a buffer of
    // large reads, not a read() each.
    bool Read(std::uint8_t* dest, std::size_t length) {
        while (length > 0) {
            if (FAt == FHave) {
                if (length >= sizeof FBuffer) return Take(dest, FStream.Read(dest, length) == length, length);
                FHave = FStream.Read(FBuffer, sizeof FBuffer);
                FAt = 0;
                if (FHave == 0) return false;
            }
            const std::size_t k = std::min(length, FHave - FAt);
            std::memcpy(dest, FBuffer + FAt, k);
            FAt += k;
            Feed(dest, k);
            dest += k, length -= k;
        }
        return true;
    }

    void Feed(const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            if (FSkip > 0) {  // the signature, a chunk's CRC, or another chunk's data
                const std::size_t k = std::size_t(std::min<std::uint64_t>(FSkip, n));
                FSkip -= k, p += k, n -= k;
                continue;
            }
            if (FData > 0) {
                const std::size_t k = std::size_t(std::min<std::uint64_t>(FData, n));
                Inflate(p, k);
                FData -= k, p += k, n -= k;
                if (FData == 0) FSkip = 4;
                continue;
            }
            FHeader[FHeaderAt++] = *p++, --n;
            if (FHeaderAt < sizeof FHeader) continue;
            FHeaderAt = 0;
            const std::uint64_t length =
                std::uint64_t(FHeader[0]) << 24 | FHeader[1] << 16 | FHeader[2] << 8 | FHeader[3];
            if (std::memcmp(FHeader + 4, "IDAT", 4) == 0 && length > 0)
                FData = length;
            else
                FSkip = length + 4;
        }
    }
    // "" when the stream ended right after the image's data.
    const char* Fault() const {
        if (FBroken) return "the PNG's image data is damaged";  // also where libspng did not look: past the image
        if (FOut > Expected) return "the PNG's image data goes on past the image";
        if (!FEnded) return "the PNG's image data does not end";
        return "";
    }

private:
    bool Take(const std::uint8_t* p, bool whole, std::size_t n) {
        if (whole) Feed(p, n);
        return whole;
    }

    void Inflate(const std::uint8_t* p, std::size_t n) {
        if (FEnded || FBroken || FOut > Expected) return;
        std::uint8_t sink[16384];
        FZ.next_in = const_cast<Bytef*>(p);
        FZ.avail_in = uInt(n);
        while (FZ.avail_in > 0 && !FEnded && FOut <= Expected) {
            FZ.next_out = sink;
            FZ.avail_out = sizeof sink;
            const int status = inflate(&FZ, Z_NO_FLUSH);
            FOut += sizeof sink - FZ.avail_out;
            if (status == Z_STREAM_END)
                FEnded = true;
            else if (status != Z_OK && status != Z_BUF_ERROR)
                FBroken = true;
            if (FBroken || (status == Z_BUF_ERROR && FZ.avail_out == sizeof sink)) return;
        }
    }

    TStream& FStream;
    std::uint8_t FBuffer[65536];
    std::size_t FAt = 0, FHave = 0;
    z_stream FZ{};
    std::uint8_t FHeader[8];
    std::size_t FHeaderAt = 0;
    std::uint64_t FSkip = 8, FData = 0, FOut = 0;
    bool FEnded = false, FBroken = false;
};

// The bytes a PNG's image data inflate to: a filter byte and the packed samples of each row of each pass.
std::uint64_t InflatedSize(const spng_ihdr& ihdr) {
    static const int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static const int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    const int channels = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                         : ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                         : ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                              : 1;
    const std::uint64_t bits = std::uint64_t(channels) * ihdr.bit_depth;
    auto pass = [&](std::uint64_t w, std::uint64_t h) { return w && h ? h * (1 + (w * bits + 7) / 8) : 0; };
    if (!ihdr.interlace_method) return pass(ihdr.width, ihdr.height);
    std::uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        const std::uint64_t w =
            ihdr.width > std::uint32_t(start[p][0]) ? (ihdr.width - start[p][0] + step[p][0] - 1) / step[p][0] : 0;
        const std::uint64_t h =
            ihdr.height > std::uint32_t(start[p][1]) ? (ihdr.height - start[p][1] + step[p][1] - 1) / step[p][1] : 0;
        total += pass(w, h);
    }
    return total;
}

// libspng calls back through C: nothing may be thrown across it.
int ReadFromStream(spng_ctx*, void* user, void* dest, std::size_t length) {
    try {
        return static_cast<TIdatWatch*>(user)->Read(static_cast<std::uint8_t*>(dest), length) ? 0 : SPNG_IO_EOF;
    } catch (...) {
        return SPNG_IO_ERROR;
    }
}

int WriteToStream(spng_ctx*, void* user, void* src, std::size_t length) {
    try {
        return static_cast<TStream*>(user)->Write(src, length) == length ? 0 : SPNG_IO_ERROR;
    } catch (...) {
        return SPNG_IO_ERROR;
    }
}

[[noreturn]] void Refuse(int error) {
    if (error == SPNG_EMEM) throw std::bad_alloc();
    if (error == SPNG_IO_EOF || error == SPNG_IO_ERROR) throw TInvalidImage("the PNG file ends before its image does");
    throw TInvalidImage(std::string("PNG: ") + spng_strerror(error));
}

void Check(int error) {
    if (error) Refuse(error);
}

// A sample of 1, 2, 4 or 8 bits, the first in the high bits of its byte.
unsigned SmallSample(const std::uint8_t* row, std::uint32_t x, int depth) {
    const std::uint32_t bit = x * std::uint32_t(depth);
    return unsigned(row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

unsigned Big16(const std::uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }

// Our depth for a PNG's: palette and grey keep theirs (2 bits become 4, 16 become 8), colour is 24 bits.
int BitCountFor(const spng_ihdr& ihdr) {
    switch (ihdr.color_type) {
        case SPNG_COLOR_TYPE_INDEXED:
        case SPNG_COLOR_TYPE_GRAYSCALE:
            return ihdr.bit_depth == 2 ? 4 : ihdr.bit_depth == 16 ? 8 : ihdr.bit_depth;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return 8;
        default:
            return 24;
    }
}

// Turns one decoded row (big-endian samples, as the PNG stores them) into a row of the image, and counts its
// pixels that were not fully opaque. Where our pixel is as wide as the PNG's, src may be the image row itself.
class TRowConverter {
public:
    TRowConverter(const spng_ihdr& ihdr, const spng_trns* trns, std::size_t stride)
        : FWidth(ihdr.width),
          FDepth(ihdr.bit_depth),
          FType(ihdr.color_type),
          FBitCount(BitCountFor(ihdr)),
          FTrns(trns),
          FStride(stride) {}

    std::uint64_t operator()(const std::uint8_t* src, std::uint8_t* dst) const {
        std::uint64_t hidden = 0;
        const std::uint32_t w = FWidth;
        switch (FType) {
            case SPNG_COLOR_TYPE_INDEXED:
            case SPNG_COLOR_TYPE_GRAYSCALE:
                if (FDepth == 16) {
                    for (std::uint32_t x = 0; x < w; ++x) {
                        hidden += FTrns && Big16(src + 2 * x) == FTrns->gray;
                        dst[x] = src[2 * x];
                    }
                    break;
                }
                if (FTrns)
                    for (std::uint32_t x = 0; x < w; ++x) hidden += Hidden(SmallSample(src, x, FDepth));
                if (FDepth == 2) {
                    // Backwards, a source byte at a time: the 4-bit row may lie over the 2-bit one.
                    for (std::size_t i = (std::size_t(w) + 3) / 4; i-- > 0;) {
                        const std::uint8_t b = src[i];
                        dst[2 * i] = std::uint8_t((b >> 6 & 3) << 4 | (b >> 4 & 3));
                        dst[2 * i + 1] = std::uint8_t((b >> 2 & 3) << 4 | (b & 3));
                    }
                } else if (src != dst) {
                    std::memcpy(dst, src, (std::size_t(w) * FDepth + 7) / 8);
                }
                break;
            case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: {
                const std::size_t step = FDepth == 16 ? 4 : 2;
                for (std::uint32_t x = 0; x < w; ++x) {
                    const std::uint8_t* p = src + step * x;
                    hidden += FDepth == 16 ? Big16(p + 2) != 0xFFFF : p[1] != 0xFF;
                    dst[x] = p[0];
                }
                break;
            }
            default: {
                const bool alpha = FType == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
                const std::size_t sample = FDepth == 16 ? 2 : 1, step = sample * (alpha ? 4 : 3);
                for (std::uint32_t x = 0; x < w; ++x) {
                    const std::uint8_t* p = src + step * x;
                    if (alpha)
                        hidden += sample == 2 ? Big16(p + 6) != 0xFFFF : p[3] != 0xFF;
                    else if (FTrns)
                        hidden += sample == 2 ? Big16(p) == FTrns->red && Big16(p + 2) == FTrns->green &&
                                                    Big16(p + 4) == FTrns->blue
                                              : p[0] == FTrns->red && p[1] == FTrns->green && p[2] == FTrns->blue;
                    const std::uint8_t r = p[0], g = p[sample], b = p[2 * sample];
                    dst[3 * x] = b, dst[3 * x + 1] = g, dst[3 * x + 2] = r;
                }
            }
        }
        // Bits past the last pixel and the row's padding are 0, as our BMP writer's are.
        const std::size_t used = std::size_t(w) * std::size_t(FBitCount);
        if (used % 8) dst[used / 8] &= std::uint8_t(0xFF00 >> (used % 8));
        const std::size_t full = (used + 7) / 8;
        std::memset(dst + full, 0, FStride - full);
        return hidden;
    }

private:
    bool Hidden(unsigned value) const {
        if (FType == SPNG_COLOR_TYPE_INDEXED)
            return value < FTrns->n_type3_entries && FTrns->type3_alpha[value] != 0xFF;
        return value == FTrns->gray;
    }

    std::uint32_t FWidth;
    int FDepth, FType, FBitCount;
    const spng_trns* FTrns;
    std::size_t FStride;
};

std::vector<TRGBQuad> TableOf(spng_ctx* ctx, const spng_ihdr& ihdr) {
    std::vector<TRGBQuad> table;
    if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        Check(spng_get_plte(ctx, &plte));
        for (std::uint32_t i = 0; i < plte.n_entries; ++i)
            table.push_back({plte.entries[i].blue, plte.entries[i].green, plte.entries[i].red, 0});
    } else if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE || ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA) {
        const int entries = 1 << std::min<int>(ihdr.bit_depth, 8);
        for (int i = 0; i < entries; ++i) {
            const auto grey = std::uint8_t(i * 255 / (entries - 1));
            table.push_back({grey, grey, grey, 0});
        }
    }
    return table;
}

}  // namespace

bool IsPng(const std::uint8_t* head, std::size_t size) {
    return size >= sizeof Signature && std::memcmp(head, Signature, sizeof Signature) == 0;
}

TBitmapImage ReadPng(TStream& stream, std::uint64_t* nonOpaque) {
    TContext png = NewContext(0);
    spng_ctx* ctx = png.get();
    // Text and other ancillary chunks are kept by libspng until the end; bound what a hostile file can make
    // it hold.
    Check(spng_set_chunk_limits(ctx, 1u << 26, 1u << 26));
    TIdatWatch watch(stream);
    Check(spng_set_png_stream(ctx, ReadFromStream, &watch));
    spng_ihdr ihdr{};
    Check(spng_get_ihdr(ctx, &ihdr));
    watch.Expected = InflatedSize(ihdr);

    TBitmapImage image;
    image.Width = int(ihdr.width);  // libspng keeps both below 2^31
    image.Height = int(ihdr.height);
    Check(spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RAW, SPNG_DECODE_PROGRESSIVE));
    spng_trns trnsChunk{};
    const bool hasTrns = spng_get_trns(ctx, &trnsChunk) == 0;
    const bool interlaced = ihdr.interlace_method != 0;
    std::size_t rawSize = 0;
    Check(spng_decoded_image_size(ctx, SPNG_FMT_RAW, &rawSize));
    const std::size_t rawRow = rawSize / ihdr.height;

    image.BitCount = BitCountFor(ihdr);
    const std::size_t stride = image.Stride();
    const std::uint64_t size = std::uint64_t(stride) * ihdr.height;
    // Interlaced rows wider than ours wait for their last pass in a buffer of their own.
    const bool inPlace = rawRow <= stride;
    const std::uint64_t waiting = !inPlace && interlaced ? rawSize : 0;
    if (size > MaxPixelBytes || waiting > MaxPixelBytes)
        throw TInvalidImage(std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height) +
                            " pixels are more than a sheet may hold");
    const TRowConverter convert(ihdr, hasTrns ? &trnsChunk : nullptr, stride);
    image.Colors = TableOf(ctx, ihdr);
    DefaultMasks(image.BitCount, image.Masks);
    spng_phys phys{};
    if (spng_get_phys(ctx, &phys) == 0 && phys.unit_specifier == PhysPerMetre) {
        image.XPelsPerMeter = std::int32_t(std::min<std::uint32_t>(phys.ppu_x, INT32_MAX));
        image.YPelsPerMeter = std::int32_t(std::min<std::uint32_t>(phys.ppu_y, INT32_MAX));
    }

    // Each row is decoded into its place (or into one row's buffer) and converted there: no second sheet.
    // An interlaced row gets its pixels over seven passes, so its buffer starts out clean.
    if (interlaced && inPlace)
        image.Bits.assign(std::size_t(size), 0);
    else
        image.Bits.resize(std::size_t(size));
    TPixelBuffer raw(std::size_t(waiting ? waiting : inPlace ? 0 : rawRow), 0);
    auto rawRowOf = [&](std::uint32_t y) {
        return inPlace ? image.Bits.data() + std::size_t(y) * stride : raw.data() + (waiting ? y * rawRow : 0);
    };
    std::uint64_t hidden = 0;
    for (int status = 0; status != SPNG_EOI;) {
        spng_row_info info{};
        Check(spng_get_row_info(ctx, &info));
        std::uint8_t* row = rawRowOf(info.row_num);
        status = spng_decode_row(ctx, row, rawRow);
        if (status != 0 && status != SPNG_EOI) Refuse(status);
        if (!interlaced) hidden += convert(row, image.Bits.data() + std::size_t(info.row_num) * stride);
    }
    if (interlaced)
        for (std::uint32_t y = 0; y < ihdr.height; ++y)
            hidden += convert(rawRowOf(y), image.Bits.data() + std::size_t(y) * stride);
    // The rest of the file up to its end chunk: a file cut off after the pixels is damaged too.
    Check(spng_decode_chunks(ctx));
    if (const char* fault = watch.Fault(); *fault) throw TInvalidImage(fault);
    if (nonOpaque) *nonOpaque = hidden;
    return image;
}

void WritePng(const TBitmapImage& image, TStream& stream) {
    if (image.Empty()) return;
    TContext png = NewContext(SPNG_CTX_ENCODER);
    spng_ctx* ctx = png.get();
    auto check = [](int error) {
        if (error == SPNG_EMEM) throw std::bad_alloc();
        if (error) throw Exception(SStreamWrite);
    };
    check(spng_set_png_stream(ctx, WriteToStream, const_cast<TStream*>(&stream)));

    const bool palette = image.Indexed();
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(image.Width);
    ihdr.height = std::uint32_t(image.Height);
    ihdr.bit_depth = std::uint8_t(palette ? image.BitCount : 8);
    ihdr.color_type = palette ? SPNG_COLOR_TYPE_INDEXED : SPNG_COLOR_TYPE_TRUECOLOR;
    check(spng_set_ihdr(ctx, &ihdr));
    if (palette) {
        // The table as it is; a short one is filled with black up to the highest index in use, which is what
        // such an index shows.
        const TPixelFormat format = image.Format();
        std::size_t entries = std::min<std::size_t>(format.Mono() ? 2 : image.Colors.size(), 1u << image.BitCount);
        if (entries < (1u << image.BitCount))
            for (int y = 0; y < image.Height; ++y)
                for (int x = 0; x < image.Width; ++x)
                    entries = std::max<std::size_t>(entries, image.PixelValue(x, y) + 1);
        spng_plte plte{};
        plte.n_entries = std::uint32_t(std::max<std::size_t>(entries, 1));
        for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
            const TColor c = format.ValueToColor(i);
            plte.entries[i] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
        }
        check(spng_set_plte(ctx, &plte));
    }
    if ((image.XPelsPerMeter > 0 || image.YPelsPerMeter > 0) && image.XPelsPerMeter >= 0 && image.YPelsPerMeter >= 0) {
        spng_phys phys{std::uint32_t(image.XPelsPerMeter), std::uint32_t(image.YPelsPerMeter), PhysPerMetre};
        check(spng_set_phys(ctx, &phys));
    }
    check(spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, ZlibLevel));
    // What libpng picks by default: no filter for palette images, each row's best for the others.
    check(spng_set_option(ctx, SPNG_FILTER_CHOICE, palette ? SPNG_FILTER_CHOICE_NONE : SPNG_FILTER_CHOICE_ALL));
    check(spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));

    const std::size_t rowBytes =
        palette ? (std::size_t(image.Width) * std::size_t(image.BitCount) + 7) / 8 : std::size_t(image.Width) * 3;
    std::vector<std::uint8_t> rgb(palette ? 0 : rowBytes);
    const TPackedCodec codec(image.Format());
    for (int y = 0; y < image.Height; ++y) {
        const std::uint8_t* row = image.ScanLine(y);
        if (image.BitCount == 24) {
            for (int x = 0; x < image.Width; ++x) {
                const std::uint8_t* p = row + 3 * std::size_t(x);
                rgb[3 * std::size_t(x)] = p[2], rgb[3 * std::size_t(x) + 1] = p[1], rgb[3 * std::size_t(x) + 2] = p[0];
            }
        } else if (!palette) {
            for (int x = 0; x < image.Width; ++x) {
                const TColor c = codec.Decode(image.PixelValue(x, y));
                std::uint8_t* p = rgb.data() + 3 * std::size_t(x);
                p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
            }
        }
        const int status = spng_encode_row(ctx, palette ? row : rgb.data(), rowBytes);
        if (status != 0 && status != SPNG_EOI) check(status);
    }
}
