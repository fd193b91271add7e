#include "pngcodec.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <spng.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "errors.h"
#include "pngfilter.h"
#include "pngformat.h"
#include "streams.h"

namespace {

struct TContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using TContext = std::unique_ptr<spng_ctx, TContextFree>;

TContext NewContext(int flags) {
    TContext ctx(spng_ctx_new(flags));
    if (!ctx) throw std::bad_alloc();
    return ctx;
}

// The file through one buffer of large reads. libspng asks it for a few bytes at a time (chunk headers,
// CRCs) up to the image data; the image data and the chunks after it are read from the buffer in place.
class TSource {
public:
    explicit TSource(TStream& stream) : FStream(stream) {}
    TSource(const TSource&) = delete;
    TSource& operator=(const TSource&) = delete;

    // False when the stream ends first.
    bool Read(std::uint8_t* dest, std::size_t length) {
        std::uint8_t* const start = dest;
        const std::size_t whole = length;
        while (length > 0) {
            const std::size_t k = Fill(length);
            if (k == 0) return false;
            std::memcpy(dest, Data(), k);
            Skip(k);
            dest += k, length -= k;
        }
        if (whole == 8) std::memcpy(LastHeader, start, 8);
        return true;
    }
    // Up to length bytes at Data(); 0 at the end of the stream.
    std::size_t Fill(std::size_t length) {
        if (FAt == FHave) {
            FHave = FStream.Read(FBuffer, sizeof FBuffer);
            FAt = 0;
        }
        return std::min(length, FHave - FAt);
    }
    const std::uint8_t* Data() const { return FBuffer + FAt; }
    void Skip(std::size_t n) { FAt += n; }

    std::uint8_t LastHeader[8] = {};  // what libspng read last: the first IDAT's length and type

private:
    TStream& FStream;
    std::uint8_t FBuffer[65536];
    std::size_t FAt = 0, FHave = 0;
};

[[noreturn]] void FileEnds() { throw TInvalidImage(SPngEnds); }

std::uint32_t Be32At(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

constexpr std::uint32_t MaxChunkLength = 0x7FFFFFFF;

struct TChunkHeader {
    std::uint32_t Length = 0;
    char Type[5] = {};
    bool Is(const char* type) const { return std::memcmp(Type, type, 4) == 0; }
    bool Critical() const { return (Type[0] & 0x20) == 0; }
};

TChunkHeader HeaderOf(const std::uint8_t* p) {
    TChunkHeader h;
    h.Length = Be32At(p);
    std::memcpy(h.Type, p + 4, 4);
    if (h.Length > MaxChunkLength) throw TInvalidImage(SPngChunkTooLong);
    return h;
}

// The IDAT chunks' data as one zlib stream, each chunk's CRC checked, inflated once: into large blocks of
// rows, and then on to the stream's end, which must come right after the image's last byte. The stream's
// header is checked here, as zlib checks it; ISA-L inflates the deflate data (several times as fast as zlib)
// and checks the Adler-32 after it.
class TImageData {
public:
    TImageData(TSource& source, const TChunkHeader& first)
        : FSource(source), FState(std::make_unique<inflate_state>()), FLeft(first.Length) {
        isal_inflate_init(FState.get());
        FState->crc_flag = ISAL_ZLIB_NO_HDR_VER;
        FCrc = libdeflate_crc32(0, "IDAT", 4);
    }
    TImageData(const TImageData&) = delete;
    TImageData& operator=(const TImageData&) = delete;

    // Exactly n bytes of the image data.
    void Inflate(std::uint8_t* dest, std::size_t n) {
        if (!FStarted) Start(SPngDataEnds);
        inflate_state& z = *FState;
        z.next_out = dest;
        while (n > 0) {
            if (Ended()) throw TInvalidImage(SPngDataEnds);
            const auto room = std::uint32_t(std::min<std::size_t>(n, 1u << 30));
            z.avail_out = room;
            while (z.avail_out > 0) {
                if (!Step() && !NextInput()) throw TInvalidImage(SPngDataEnds);
                if (Ended() && z.avail_out > 0) throw TInvalidImage(SPngDataEnds);
            }
            n -= room;
        }
    }

    // After the image's last byte: the stream must end there. Returns the header of the chunk after the
    // image data (the rest of the IDAT chunks skipped, their CRCs checked).
    TChunkHeader Finish() {
        if (!FStarted) Start(SPngDataEndless);
        inflate_state& z = *FState;
        std::uint8_t sink[64];
        while (!Ended()) {
            z.next_out = sink;
            z.avail_out = sizeof sink;
            const bool moved = Step();
            if (z.avail_out != sizeof sink) throw TInvalidImage(SPngDataPastImage);
            if (!moved && !NextInput()) throw TInvalidImage(SPngDataEndless);
        }
        // Bytes after the stream's end, in its last chunk or in more IDAT chunks, are ignored as libspng does.
        z.avail_in = 0;
        while (NextInput()) z.avail_in = 0;
        return FNext;
    }

private:
    bool Ended() const { return FState->block_state == ISAL_BLOCK_FINISH; }

    // The zlib header, refused as zlib's inflate refuses it.
    void Start(const char* missing) {
        FStarted = true;
        inflate_state& z = *FState;
        std::uint8_t h[2];
        for (std::uint8_t& b : h) {
            if (z.avail_in == 0 && !NextInput()) throw TInvalidImage(missing);
            b = *z.next_in++;
            --z.avail_in;
        }
        if ((h[0] << 8 | h[1]) % 31) Damaged("incorrect header check");
        if ((h[0] & 0x0F) != 8) Damaged("unknown compression method");
        if ((h[0] >> 4) + 8 > 15) Damaged("invalid window size");
        if (h[1] & 0x20) Damaged("a preset dictionary");
    }

    // One call of the inflater; false when it needs more input to go on (it may hold input and output of its
    // own, so it is called again before more is given).
    bool Step() {
        inflate_state& z = *FState;
        if (Ended()) return true;
        const std::uint8_t *in = z.next_in, *out = z.next_out;
        switch (isal_inflate(&z)) {
            case ISAL_DECOMP_OK:
            case ISAL_END_INPUT:
            case ISAL_OUT_OVERFLOW:
                if (Ended() || z.next_out != out) return true;
                if (z.avail_in == 0) return false;
                if (z.next_in == in) Damaged("inflate");  // neither in nor out: it would never move on
                return true;
            case ISAL_INVALID_BLOCK:
                Damaged("invalid block");
            case ISAL_INVALID_SYMBOL:
                Damaged("invalid code");
            case ISAL_INVALID_LOOKBACK:
                Damaged("invalid distance too far back");
            case ISAL_INCORRECT_CHECKSUM:
                Damaged("incorrect data check");
            default:
                Damaged("inflate");
        }
    }

    // More of the IDAT data into the inflater; false (with FNext read) where the IDAT chunks end.
    bool NextInput() {
        while (FLeft == 0) {
            std::uint8_t crc[4], header[8];
            if (!FSource.Read(crc, 4)) FileEnds();
            if (Be32At(crc) != FCrc) throw TInvalidImage(SPngIdatChecksum);
            if (!FSource.Read(header, 8)) FileEnds();
            FNext = HeaderOf(header);
            if (!FNext.Is("IDAT")) return false;
            FLeft = FNext.Length;
            FCrc = libdeflate_crc32(0, header + 4, 4);
        }
        const std::size_t k = FSource.Fill(FLeft);
        if (k == 0) FileEnds();
        FCrc = libdeflate_crc32(FCrc, FSource.Data(), k);
        FState->next_in = const_cast<std::uint8_t*>(FSource.Data());
        FState->avail_in = std::uint32_t(k);
        FSource.Skip(k);
        FLeft -= std::uint32_t(k);
        return true;
    }

    [[noreturn]] static void Damaged(const char* what) { throw TInvalidImage(SPngStreamDamaged, what); }

    TSource& FSource;
    std::unique_ptr<inflate_state> FState;  // about 100 KiB: its window and buffers
    std::uint32_t FLeft, FCrc;
    TChunkHeader FNext;
    bool FStarted = false;
};

// The chunks from the one after the image data to IEND: critical ones are IEND alone, and each must be
// whole with its checksum right. Ancillary ones are otherwise skipped unread.
void ReadToEnd(TSource& source, TChunkHeader chunk) {
    for (;;) {
        std::uint8_t bytes[8];
        if (chunk.Is("IEND")) {
            if (chunk.Length != 0) throw TInvalidImage(SPngIendData);
            if (!source.Read(bytes, 4)) FileEnds();
            if (Be32At(bytes) != libdeflate_crc32(0, "IEND", 4)) throw TInvalidImage(SPngIendChecksum);
            return;
        }
        if (chunk.Critical()) throw TInvalidImage(SPngChunkAfterData, chunk.Type);
        std::uint32_t crc = libdeflate_crc32(0, chunk.Type, 4);
        for (std::uint32_t left = chunk.Length; left > 0;) {
            const std::size_t k = source.Fill(left);
            if (k == 0) FileEnds();
            crc = libdeflate_crc32(crc, source.Data(), k);
            source.Skip(k);
            left -= std::uint32_t(k);
        }
        if (!source.Read(bytes, 4)) FileEnds();
        if (Be32At(bytes) != crc) throw TInvalidImage(SPngChunkChecksum, chunk.Type);
        if (!source.Read(bytes, 8)) FileEnds();
        chunk = HeaderOf(bytes);
    }
}

// The rows of one image (or one pass of an interlaced one), unfiltered a block at a time, each handed to
// take(row, index).
template <class TTake>
void DecodeRows(TImageData& data, std::uint32_t height, std::size_t rowBytes, std::size_t bpp, TTake take) {
    const std::size_t line = rowBytes + 1;  // the filter byte first
    const std::size_t rowsPerBlock = std::max<std::size_t>(1, (std::size_t(1) << 17) / line);
    // The unfiltering reads up to 8 bytes past a row.
    TPixelBuffer block(std::min<std::size_t>(rowsPerBlock, height) * line + 8);
    TPixelBuffer last(rowBytes + 8);
    const std::uint8_t* prev = nullptr;
    for (std::uint32_t y = 0; y < height;) {
        const std::size_t rows = std::min<std::size_t>(rowsPerBlock, height - y);
        data.Inflate(block.data(), rows * line);
        for (std::size_t r = 0; r < rows; ++r, ++y) {
            std::uint8_t* row = block.data() + r * line;
            if (row[0] > 4) throw TInvalidImage(SPngRowFilter);
            UnfilterRow(row[0], row + 1, prev, rowBytes, bpp);
            take(static_cast<const std::uint8_t*>(row + 1), y);
            prev = row + 1;
        }
        // The block is refilled next: its last row stays as the previous one.
        std::memcpy(last.data(), prev, rowBytes);
        prev = last.data();
    }
}

// libspng calls back through C: nothing may be thrown across it.
int ReadFromStream(spng_ctx*, void* user, void* dest, std::size_t length) {
    try {
        return static_cast<TSource*>(user)->Read(static_cast<std::uint8_t*>(dest), length) ? 0 : SPNG_IO_EOF;
    } catch (...) {
        return SPNG_IO_ERROR;
    }
}

[[noreturn]] void Refuse(int error) {
    if (error == SPNG_EMEM) throw std::bad_alloc();
    if (error == SPNG_IO_EOF || error == SPNG_IO_ERROR) throw TInvalidImage(SPngEnds);
    throw TInvalidImage(SPngLibrary, spng_strerror(error));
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
                if (!alpha && !FTrns && FDepth == 8 && src != dst) {
                    RgbToBgr(src, dst, w);
                    break;
                }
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
    return size >= sizeof PngSignature && std::memcmp(head, PngSignature, sizeof PngSignature) == 0;
}

TBitmapImage ReadPng(TStream& stream, std::uint64_t* nonOpaque) {
    TContext png = NewContext(0);
    spng_ctx* ctx = png.get();
    // Text and other ancillary chunks are kept by libspng until the end; bound what a hostile file can make
    // it hold.
    Check(spng_set_chunk_limits(ctx, 1u << 26, 1u << 26));
    // A bad checksum refuses the file, in an ancillary chunk too (libspng would drop such a chunk and go on):
    // a file damaged anywhere is refused before anything changes.
    Check(spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR));
    TSource source(stream);
    Check(spng_set_png_stream(ctx, ReadFromStream, &source));
    // libspng reads and checks every chunk before the image data, up to the first IDAT's header. The image
    // data we inflate ourselves: libspng would stop at the last row without seeing whether the stream ends
    // there, and checking that took a second inflate of it all.
    spng_ihdr ihdr{};
    Check(spng_get_ihdr(ctx, &ihdr));
    Check(spng_decode_chunks(ctx));
    const TChunkHeader first = HeaderOf(source.LastHeader);
    if (!first.Is("IDAT")) throw TInvalidImage(SPngNoImageData);

    TBitmapImage image;
    image.Width = int(ihdr.width);  // libspng keeps both below 2^31
    image.Height = int(ihdr.height);
    spng_trns trnsChunk{};
    const bool hasTrns = spng_get_trns(ctx, &trnsChunk) == 0;
    const bool interlaced = ihdr.interlace_method != 0;
    const int channels = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                         : ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                         : ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                              : 1;
    const std::size_t pixelBits = std::size_t(channels) * ihdr.bit_depth;
    const std::size_t bpp = std::max<std::size_t>(1, pixelBits / 8);  // the distance filters look back
    auto rowBytesOf = [&](std::uint64_t w) { return std::size_t((w * pixelBits + 7) / 8); };
    const std::size_t rawRow = rowBytesOf(ihdr.width);
    const std::uint64_t rawSize = std::uint64_t(rawRow) * ihdr.height;

    image.BitCount = BitCountFor(ihdr);
    const std::size_t stride = image.Stride();
    const std::uint64_t size = std::uint64_t(stride) * ihdr.height;
    // Interlaced rows wider than ours wait for their last pass in a buffer of their own.
    const bool inPlace = rawRow <= stride;
    const std::uint64_t waiting = !inPlace && interlaced ? rawSize : 0;
    if (size > MaxPixelBytes || waiting > MaxPixelBytes || rawRow > MaxPixelBytes)
        throw TInvalidImage(STooManyPixels, std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height));
    const TRowConverter convert(ihdr, hasTrns ? &trnsChunk : nullptr, stride);
    image.Colors = TableOf(ctx, ihdr);
    DefaultMasks(image.BitCount, image.Masks);
    spng_phys phys{};
    if (spng_get_phys(ctx, &phys) == 0 && phys.unit_specifier == PhysPerMetre) {
        image.XPelsPerMeter = std::int32_t(std::min<std::uint32_t>(phys.ppu_x, INT32_MAX));
        image.YPelsPerMeter = std::int32_t(std::min<std::uint32_t>(phys.ppu_y, INT32_MAX));
    }

    // Rows are converted into their place in the sheet: no second sheet. An interlaced row gets its pixels
    // over seven passes, so it starts out clean.
    if (interlaced && inPlace)
        image.Bits.assign(std::size_t(size), 0);
    else
        image.Bits.resize(std::size_t(size));
    TPixelBuffer raw(std::size_t(waiting), 0);
    auto rawRowOf = [&](std::uint32_t y) {
        return inPlace ? image.Bits.data() + std::size_t(y) * stride : raw.data() + std::size_t(y) * rawRow;
    };
    std::uint64_t hidden = 0;
    TImageData data(source, first);
    if (!interlaced) {
        DecodeRows(data, ihdr.height, rawRow, bpp, [&](const std::uint8_t* row, std::uint32_t y) {
            hidden += convert(row, image.Bits.data() + std::size_t(y) * stride);
        });
    } else {
        static const std::uint32_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
        static const std::uint32_t dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p) {
            const std::uint32_t w = ihdr.width > x0[p] ? (ihdr.width - x0[p] + dx[p] - 1) / dx[p] : 0;
            const std::uint32_t h = ihdr.height > y0[p] ? (ihdr.height - y0[p] + dy[p] - 1) / dy[p] : 0;
            if (w == 0 || h == 0) continue;
            DecodeRows(data, h, rowBytesOf(w), bpp, [&](const std::uint8_t* row, std::uint32_t i) {
                std::uint8_t* out = rawRowOf(y0[p] + i * dy[p]);
                if (pixelBits >= 8) {
                    for (std::uint32_t k = 0; k < w; ++k)
                        std::memcpy(out + std::size_t(x0[p] + k * dx[p]) * bpp, row + std::size_t(k) * bpp, bpp);
                    return;
                }
                const int depth = int(pixelBits);
                for (std::uint32_t k = 0; k < w; ++k) {
                    const std::uint32_t x = x0[p] + k * dx[p], bit = x * std::uint32_t(depth);
                    out[bit / 8] |= std::uint8_t(SmallSample(row, k, depth) << (8 - depth - int(bit % 8)));
                }
            });
        }
        for (std::uint32_t y = 0; y < ihdr.height; ++y)
            hidden += convert(rawRowOf(y), image.Bits.data() + std::size_t(y) * stride);
    }
    // The rest of the file up to its end chunk: a file cut off after the pixels is damaged too.
    ReadToEnd(source, data.Finish());
    if (nonOpaque) *nonOpaque = hidden;
    return image;
}
