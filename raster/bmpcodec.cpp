/*
 * Turns one BMP stream into a TBitmapImage and an image back into BMP bytes. ReadBmp moves
 * strictly forwards through file header, info or core header, masks, colour table and pixels, and
 * checks the fields of each part before it sizes memory from them. Run-length data goes through
 * TByteSource into DecodeRle; other pixels land in Bits in the file's row order, with BottomUp
 * recording that order. WriteBmp takes everything before the pixels from BmpHeaders and then puts
 * the rows out bottom-up and uncompressed.
 */
#include "bmpcodec.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "lefields.h"
#include "streams.h"

namespace {

// BMP layout constants.
constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
// 52 is the 40-byte info header plus three masks of 4 bytes, so the masks start at offset 40 in
// every such header.
constexpr std::uint32_t MaskedHeaderSize = 52;  // a V2 header and later carry the masks themselves
constexpr std::size_t KeptHeaderBytes = 124;    // the largest header form we know of
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// Reads the compressed bytes of an RLE pixel array one at a time, in large chunks.
class TByteSource {
public:
    TByteSource(TStream& stream, std::uint64_t limit) : FStream(stream), FLimit(limit) {}
    // Next byte, or -1 at the end of the data.
    int Next() {
        if (FAt == FBuffer.size()) {
            // FLimit is what may still be taken from the stream. Once it is 0, want is 0, the read
            // is skipped and the buffer stays empty, so further calls keep giving -1.
            const std::size_t want = std::size_t(std::min<std::uint64_t>(FLimit, 1 << 16));
            FBuffer.resize(want);
            // The second resize cuts the buffer to the bytes that really came, so a short read
            // never hands out filler.
            FBuffer.resize(want ? FStream.Read(FBuffer.data(), want) : 0);
            FLimit -= FBuffer.size();
            FAt = 0;
            if (FBuffer.empty()) return -1;
        }
        return FBuffer[FAt++];
    }

private:
    TStream& FStream;
    std::uint64_t FLimit;
    std::vector<std::uint8_t> FBuffer;
    std::size_t FAt = 0;
};

// Decodes RLE4 or RLE8 data of a bottom-up bitmap into image (already sized, all 0). Pixels past the
// right edge are dropped; decoding stops at the end-of-bitmap mark, the last row or the end of the data.
void DecodeRle(TBitmapImage& image, TByteSource& src, bool rle4) {
    // fileRow counts from the bottom as the file does, while SetPixelValue counts from the top: in
    // an image 10 high, file row 0 is y 9.
    int x = 0, fileRow = 0;
    // x stops at the right edge, so no run or delta can carry it past the largest int.
    auto put = [&](std::uint32_t value) {
        if (x >= image.Width) return;
        if (fileRow < image.Height) image.SetPixelValue(x, image.Height - 1 - fileRow, value);
        ++x;
    };
    while (fileRow < image.Height) {
        const int count = src.Next();
        const int code = src.Next();
        // A pair cut in half by the end of the data ends the decoding without an error; what was
        // decoded so far stays.
        if (count < 0 || code < 0) return;
        if (count > 0) {
            // An RLE4 run alternates the two halves of its byte, high one first: count 5 with code
            // 0x1F gives 1, 15, 1, 15, 1.
            for (int i = 0; i < count; ++i) put(rle4 ? (i % 2 ? code & 0xF : code >> 4) : std::uint32_t(code));
        } else if (code == 0) {
            x = 0;
            ++fileRow;
        } else if (code == 1) {
            return;
        } else if (code == 2) {
            const int dx = src.Next();
            const int dy = src.Next();
            if (dx < 0 || dy < 0) return;
            // x is never past Width, so the second term is never negative. With Width 100, x 90
            // and dx 200 the step is 10 and x rests at 100, where put drops pixels until the next
            // row starts.
            x += std::min(dx, image.Width - x);
            fileRow += dy;
        } else {
            const int bytes = rle4 ? (code + 1) / 2 : code;
            int value = 0;
            for (int i = 0; i < code; ++i) {
                // In RLE4 one byte serves two pixels, so a new one is fetched at even i only.
                // Bytes past the right edge are still consumed, or the next pair would be read
                // from the wrong place.
                if (!rle4 || i % 2 == 0) {
                    value = src.Next();
                    if (value < 0) return;
                }
                put(rle4 ? (i % 2 ? value & 0xF : value >> 4) : std::uint32_t(value));
            }
            // An RLE4 run of 5 pixels takes 3 bytes and one of padding; a run of 7 takes 4 and has
            // none.
            if (bytes % 2 && src.Next() < 0) return;  // absolute runs are padded to 16 bits
        }
    }
}

// Exactly count bytes, or "Stream read error" with what of the file was cut off.
void ReadPart(TStream& stream, void* buffer, std::size_t count, const char* damage) {
    if (stream.Read(buffer, count) != count) throw TImageDamage(SStreamRead, {damage, {}});
}

// Tells whether depth, compression and header form go together. The core form has no compression
// field and no 16 or 32 bits.
bool AcceptedFormat(int bitCount, std::uint32_t compression, bool core) {
    if (core) return compression == BI_RGB && (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24);
    switch (compression) {
        case BI_RGB:
            return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                   bitCount == 32;
        case BI_RLE8:
            return bitCount == 8;
        case BI_RLE4:
            return bitCount == 4;
        case BI_BITFIELDS:
            return bitCount == 16 || bitCount == 32;
        default:
            return false;
    }
}

}  // namespace

TBitmapImage ReadBmp(TStream& stream, bool& empty) {
    TBitmapImage image;
    std::uint8_t fileHeader[FileHeaderSize];
    // Read directly and not through ReadPart, because no bytes at all is a valid answer here; 1 to
    // 13 bytes are a damaged file.
    const std::size_t got = stream.Read(fileHeader, sizeof fileHeader);
    empty = got == 0;
    if (empty) return image;
    if (got < sizeof fileHeader) throw TImageDamage(SStreamRead, {SBmpEndsInHeaders, {}});
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') throw TImageDamage(SInvalidBitmap, {SBmpNoSignature, {}});

    // Zeroed so that fields beyond a short header read as 0, which means uncompressed, no stated
    // image size and a default colour table.
    std::uint8_t header[KeptHeaderBytes] = {};
    ReadPart(stream, header, 4, SBmpEndsInHeaders);
    const std::uint32_t headerSize = ReadLE<4>(header);
    const bool core = headerSize == CoreHeaderSize;
    std::int64_t width, height;
    int planes, bitCount;
    std::uint32_t compression = BI_RGB, sizeImage = 0, clrUsed = 0;
    if (core) {
        ReadPart(stream, header + 4, CoreHeaderSize - 4, SBmpEndsInHeaders);
        width = ReadLE<2>(header + 4);
        height = ReadLE<2>(header + 6);
        planes = ReadLE<2>(header + 8);
        bitCount = ReadLE<2>(header + 10);
    } else {
        // Read the whole header, whatever its size; keep what we know how to use.
        std::uint64_t left = headerSize > 4 ? headerSize - 4 : 0;
        // A 200-byte header leaves 196 bytes after the size field: 120 are kept and the loop below
        // discards 76, so that the stream stands right behind the header.
        const std::size_t kept = std::size_t(std::min<std::uint64_t>(left, KeptHeaderBytes - 4));
        ReadPart(stream, header + 4, kept, SBmpEndsInHeaders);
        left -= kept;
        std::uint8_t skip[4096];
        while (left > 0) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(left, sizeof skip));
            ReadPart(stream, skip, n, SBmpEndsInHeaders);
            left -= n;
        }
        // The cast through 32 signed bits brings out negative values; a negative height marks a
        // file that stores its top row first.
        width = std::int32_t(ReadLE<4>(header + 4));
        height = std::int32_t(ReadLE<4>(header + 8));
        planes = ReadLE<2>(header + 12);
        bitCount = ReadLE<2>(header + 14);
        compression = ReadLE<4>(header + 16);
        sizeImage = ReadLE<4>(header + 20);
        image.XPelsPerMeter = std::int32_t(ReadLE<4>(header + 24));
        image.YPelsPerMeter = std::int32_t(ReadLE<4>(header + 28));
        clrUsed = ReadLE<4>(header + 32);
        image.ClrImportant = ReadLE<4>(header + 36);
    }
    auto invalid = [](const char* damage, std::string arg = {}) {
        return TImageDamage(SInvalidBitmap, {damage, std::move(arg)});
    };
    if (planes != 1) throw invalid(SBmpPlanes, std::to_string(planes));
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    const bool topDown = height < 0;
    if (!AcceptedFormat(bitCount, compression, core)) {
        // Blames the compression when its code is unknown, and otherwise the depth, which then
        // does not fit a known compression or the core header.
        if (compression > BI_BITFIELDS) throw invalid(SBmpCompression, std::to_string(compression));
        throw invalid(SBmpBitCount, std::to_string(bitCount));
    }
    if (width < 0) throw invalid(SBmpNegativeWidth);
    if (rle && topDown) throw invalid(SBmpRleTopDown);
    // Negated in 64 bits, so the smallest 32-bit height becomes 2147483648 without overflow and
    // the INT_MAX test below refuses it.
    height = topDown ? -height : height;

    const std::uint64_t stride = TBitmapImage::StrideFor(int(width), bitCount);
    if (height > INT_MAX || stride * std::uint64_t(height) > MaxPixelBytes)
        throw TImageDamage(SOutOfMemory, {STooManyPixels, std::to_string(width) + " x " + std::to_string(height)});

    image.Width = int(width);
    image.Height = int(height);
    image.BitCount = bitCount;
    image.CoreHeader = core;
    image.BitFields = compression == BI_BITFIELDS;
    image.FileHeaderSize = headerSize;
    image.FileCompression = compression;
    DefaultMasks(image.BitCount, image.Masks);
    if (image.BitFields) {
        std::uint8_t masks[12];
        // A 40-byte header has its masks behind it in the stream, so they must be consumed before
        // the colour table. Longer headers of 52 bytes and up already brought them in.
        if (headerSize == InfoHeaderSize) {
            ReadPart(stream, masks, sizeof masks, SBmpEndsInHeaders);
        } else if (headerSize >= MaskedHeaderSize) {
            std::memcpy(masks, header + 40, sizeof masks);
        } else {
            std::memset(masks, 0, sizeof masks);
        }
        for (int i = 0; i < 3; ++i) image.Masks[i] = ReadLE<4>(masks + 4 * i);
    }

    // The colour table follows the headers directly.
    const std::uint64_t entries = clrUsed ? clrUsed : bitCount <= 8 ? (1u << bitCount) : 0;
    const std::size_t entrySize = core ? 3 : 4;
    if (entries * entrySize > MaxPixelBytes)
        throw TImageDamage(SOutOfMemory, {SBmpTableTooLong, std::to_string(entries)});
    std::vector<std::uint8_t> table;
    // Grow with what the file really holds, so a lying count cannot make us allocate.
    for (std::uint64_t done = 0; done < entries;) {
        // 5000 entries are read as 4096 and then 904.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(entries - done, 4096));
        const std::size_t at = table.size();
        table.resize(at + n * entrySize);
        ReadPart(stream, table.data() + at, n * entrySize, SBmpEndsInTable);
        done += n;
    }
    image.Colors.resize(std::size_t(entries));
    for (std::size_t i = 0; i < image.Colors.size(); ++i) {
        const std::uint8_t* e = table.data() + i * entrySize;
        image.Colors[i] = {e[0], e[1], e[2], core ? std::uint8_t(0) : e[3]};
    }

    const std::size_t size = std::size_t(stride * std::uint64_t(height));
    image.BottomUp = !topDown;
    if (rle) {
        // Pixels that a delta or an early end of row jumps over are never written and keep this 0.
        image.Bits.assign(size, 0);
        // A stated size of 0 leaves the end of the stream as the only limit.
        TByteSource source(stream, sizeImage ? sizeImage : UINT64_MAX);
        DecodeRle(image, source, compression == BI_RLE4);
    } else {
        // The rows stay in the file's order, so they go straight into fresh memory in one pass; only what
        // the file lacks (a short file's missing rows, at the top of a bottom-up image) is set to 0 after.
        image.Bits.resize(size);
        // A stated size can shorten the read but not lengthen it past the image.
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(sizeImage ? sizeImage : size, size));
        const std::size_t got = stream.Read(image.Bits.data(), wanted);
        if (got < size) std::memset(image.Bits.data() + got, 0, size - got);
        // Counts only bytes the file promised. With size 1000, a stated 900 and 850 read, 150
        // bytes are zeroed but 50 are missing.
        image.MissingBytes = wanted - got;
    }
    return image;
}

std::vector<std::uint8_t> BmpHeaders(const TBitmapImage& image) {
    const bool core = image.CoreHeader;
    const std::size_t entrySize = core ? 3 : 4;
    const std::size_t masksSize = !core && image.BitFields ? 12 : 0;
    const std::uint64_t pixelBytes = std::uint64_t(image.Stride()) * std::uint64_t(image.Height);
    // Where the pixels start: 14 + 40 + 1024 = 1078 for an 8-bit image with 256 entries, or 14 +
    // 12 = 26 for a core image without a table.
    const std::uint32_t offset = std::uint32_t(FileHeaderSize + (core ? CoreHeaderSize : InfoHeaderSize) + masksSize +
                                               image.Colors.size() * entrySize);

    std::vector<std::uint8_t> head;
    head.reserve(offset);
    head.push_back('B');
    head.push_back('M');
    AppendLE<4>(head, std::uint32_t(offset + pixelBytes));
    AppendLE<4>(head, 0);  // two reserved words
    AppendLE<4>(head, offset);
    if (core) {
        AppendLE<4>(head, CoreHeaderSize);
        AppendLE<2>(head, std::uint32_t(image.Width));
        AppendLE<2>(head, std::uint32_t(image.Height));
        AppendLE<2>(head, 1);
        AppendLE<2>(head, std::uint32_t(image.BitCount));
    } else {
        AppendLE<4>(head, InfoHeaderSize);
        AppendLE<4>(head, std::uint32_t(image.Width));
        // The height goes out positive, which declares bottom-up rows, so WriteBmp must deliver
        // them in that order.
        AppendLE<4>(head, std::uint32_t(image.Height));
        AppendLE<2>(head, 1);
        AppendLE<2>(head, std::uint32_t(image.BitCount));
        AppendLE<4>(head, image.BitFields ? BI_BITFIELDS : BI_RGB);
        AppendLE<4>(head, std::uint32_t(pixelBytes));
        AppendLE<4>(head, std::uint32_t(image.XPelsPerMeter));
        AppendLE<4>(head, std::uint32_t(image.YPelsPerMeter));
        AppendLE<4>(head, std::uint32_t(image.Colors.size()));
        AppendLE<4>(head, image.ClrImportant);
        // The masks follow the 40-byte header, where ReadBmp looks for them with that header size.
        if (masksSize)
            for (std::uint32_t mask : image.Masks) AppendLE<4>(head, mask);
    }
    for (const TRGBQuad& entry : image.Colors) {
        head.insert(head.end(), {entry.Blue, entry.Green, entry.Red});
        if (!core) head.push_back(entry.Reserved);
    }
    return head;
}

void WriteBmp(const TBitmapImage& image, TStream& stream) {
    if (image.Empty()) return;
    const std::size_t stride = image.Stride();
    const std::vector<std::uint8_t> head = BmpHeaders(image);
    stream.WriteBuffer(head.data(), head.size());

    // Rows bottom-up: as they are kept, when the image came from such a file, else turned in chunks of
    // about a megabyte.
    if (image.BottomUp) {
        stream.WriteBuffer(image.Bits.data(), image.Bits.size());
        return;
    }
    // A stride of 4000 gives 262 rows a chunk. The inner max prevents division by 0, and the outer
    // one keeps at least one row when a row is longer than a megabyte, without which the loop
    // would not advance.
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, (1u << 20) / std::max<std::size_t>(stride, 1));
    std::vector<std::uint8_t> chunk;
    for (int y = image.Height - 1; y >= 0;) {
        chunk.clear();
        for (std::size_t n = 0; n < rowsPerChunk && y >= 0; ++n, --y)
            chunk.insert(chunk.end(), image.ScanLine(y), image.ScanLine(y) + stride);
        stream.WriteBuffer(chunk.data(), chunk.size());
    }
}
