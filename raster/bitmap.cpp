#include "bitmap.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>

#include "canvas.h"
#include "errors.h"
#include "streams.h"

namespace {

// BMP layout constants.
constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t MaskedHeaderSize = 52;  // a V2 header and later carry the masks themselves
constexpr std::size_t KeptHeaderBytes = 124;    // the largest header form we know of
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Widens or narrows an n-bit channel value to `to` bits; widening repeats the top bits.
std::uint32_t ScaleChannel(std::uint32_t value, int from, int to) {
    if (from <= 0) return 0;
    if (from >= to) return value >> (from - to);
    std::uint32_t result = 0;
    int filled = 0;
    while (filled < to) {
        const int shift = to - filled - from;
        result |= shift >= 0 ? value << shift : value >> -shift;
        filled += from;
    }
    return to >= 32 ? result : result & ((1u << to) - 1);  // a channel may fill the whole word
}

struct TChannel {
    int Shift = 0;
    int Bits = 0;
};

TChannel ChannelOf(std::uint32_t mask) {
    if (mask == 0) return {};
    const int shift = std::countr_zero(mask);
    return {shift, 32 - std::countl_zero(mask) - shift};
}

// The table a bitmap without one stands for: a monochrome bitmap is black and white.
const TRGBQuad* TableOf(const TBitmapImage& image, std::size_t& count) {
    static const TRGBQuad mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (image.Colors.empty() && image.BitCount == 1) {
        count = 2;
        return mono;
    }
    count = image.Colors.size();
    return image.Colors.data();
}

// Reads the compressed bytes of an RLE pixel array one at a time, in large chunks.
class TByteSource {
public:
    TByteSource(TStream& stream, std::uint64_t limit) : FStream(stream), FLimit(limit) {}
    // Next byte, or -1 at the end of the data.
    int Next() {
        if (FAt == FBuffer.size()) {
            const std::size_t want = std::size_t(std::min<std::uint64_t>(FLimit, 1 << 16));
            FBuffer.resize(want);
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
        if (count < 0 || code < 0) return;
        if (count > 0) {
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
            x += std::min(dx, image.Width - x);
            fileRow += dy;
        } else {
            const int bytes = rle4 ? (code + 1) / 2 : code;
            int value = 0;
            for (int i = 0; i < code; ++i) {
                if (!rle4 || i % 2 == 0) {
                    value = src.Next();
                    if (value < 0) return;
                }
                put(rle4 ? (i % 2 ? value & 0xF : value >> 4) : std::uint32_t(value));
            }
            if (bytes % 2 && src.Next() < 0) return;  // absolute runs are padded to 16 bits
        }
    }
}

void DefaultMasks(TBitmapImage& image) {
    if (image.BitCount == 16) {
        image.Masks[0] = 0x7C00, image.Masks[1] = 0x03E0, image.Masks[2] = 0x001F;
    } else if (image.BitCount == 32) {
        image.Masks[0] = 0xFF0000, image.Masks[1] = 0x00FF00, image.Masks[2] = 0x0000FF;
    } else {
        image.Masks[0] = image.Masks[1] = image.Masks[2] = 0;
    }
}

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

// Reads one BMP; throws with the message the user sees.
TBitmapImage ReadBmp(TStream& stream, bool& empty) {
    TBitmapImage image;
    std::uint8_t fileHeader[FileHeaderSize];
    const std::size_t got = stream.Read(fileHeader, sizeof fileHeader);
    empty = got == 0;
    if (empty) return image;
    if (got < sizeof fileHeader) throw Exception(SStreamRead);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') throw Exception(SInvalidBitmap);

    std::uint8_t header[KeptHeaderBytes] = {};
    stream.ReadBuffer(header, 4);
    const std::uint32_t headerSize = Get32(header);
    const bool core = headerSize == CoreHeaderSize;
    std::int64_t width, height;
    int planes, bitCount;
    std::uint32_t compression = BI_RGB, sizeImage = 0, clrUsed = 0;
    if (core) {
        stream.ReadBuffer(header + 4, CoreHeaderSize - 4);
        width = Get16(header + 4);
        height = Get16(header + 6);
        planes = Get16(header + 8);
        bitCount = Get16(header + 10);
    } else {
        // Read the whole header, whatever its size; keep what we know how to use.
        std::uint64_t left = headerSize > 4 ? headerSize - 4 : 0;
        const std::size_t kept = std::size_t(std::min<std::uint64_t>(left, KeptHeaderBytes - 4));
        stream.ReadBuffer(header + 4, kept);
        left -= kept;
        std::uint8_t skip[4096];
        while (left > 0) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(left, sizeof skip));
            stream.ReadBuffer(skip, n);
            left -= n;
        }
        width = std::int32_t(Get32(header + 4));
        height = std::int32_t(Get32(header + 8));
        planes = Get16(header + 12);
        bitCount = Get16(header + 14);
        compression = Get32(header + 16);
        sizeImage = Get32(header + 20);
        image.XPelsPerMeter = std::int32_t(Get32(header + 24));
        image.YPelsPerMeter = std::int32_t(Get32(header + 28));
        clrUsed = Get32(header + 32);
        image.ClrImportant = Get32(header + 36);
    }
    if (planes != 1) throw Exception(SInvalidBitmap);
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    const bool topDown = height < 0;
    if (!AcceptedFormat(bitCount, compression, core) || width < 0 || (rle && topDown)) throw Exception(SInvalidBitmap);
    height = topDown ? -height : height;

    const std::uint64_t stride = TBitmapImage::StrideFor(int(width), bitCount);
    if (height > INT_MAX || stride * std::uint64_t(height) > MaxPixelBytes) throw Exception(SOutOfMemory);

    image.Width = int(width);
    image.Height = int(height);
    image.BitCount = bitCount;
    image.CoreHeader = core;
    image.BitFields = compression == BI_BITFIELDS;
    image.FileHeaderSize = headerSize;
    image.FileCompression = compression;
    DefaultMasks(image);
    if (image.BitFields) {
        std::uint8_t masks[12];
        if (headerSize == InfoHeaderSize) {
            stream.ReadBuffer(masks, sizeof masks);
        } else if (headerSize >= MaskedHeaderSize) {
            std::memcpy(masks, header + 40, sizeof masks);
        } else {
            std::memset(masks, 0, sizeof masks);
        }
        for (int i = 0; i < 3; ++i) image.Masks[i] = Get32(masks + 4 * i);
    }

    // The colour table follows the headers directly.
    const std::uint64_t entries = clrUsed ? clrUsed : bitCount <= 8 ? (1u << bitCount) : 0;
    const std::size_t entrySize = core ? 3 : 4;
    if (entries * entrySize > MaxPixelBytes) throw Exception(SOutOfMemory);
    std::vector<std::uint8_t> table;
    // Grow with what the file really holds, so a lying count cannot make us allocate.
    for (std::uint64_t done = 0; done < entries;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(entries - done, 4096));
        const std::size_t at = table.size();
        table.resize(at + n * entrySize);
        stream.ReadBuffer(table.data() + at, n * entrySize);
        done += n;
    }
    image.Colors.resize(std::size_t(entries));
    for (std::size_t i = 0; i < image.Colors.size(); ++i) {
        const std::uint8_t* e = table.data() + i * entrySize;
        image.Colors[i] = {e[0], e[1], e[2], core ? std::uint8_t(0) : e[3]};
    }

    image.Bits.assign(std::size_t(stride * std::uint64_t(height)), 0);
    if (rle) {
        TByteSource source(stream, sizeImage ? sizeImage : UINT64_MAX);
        DecodeRle(image, source, compression == BI_RLE4);
    } else {
        const std::uint64_t wanted =
            std::min<std::uint64_t>(sizeImage ? sizeImage : image.Bits.size(), image.Bits.size());
        stream.Read(image.Bits.data(), std::size_t(wanted));
        // A zero-width image has no bytes to turn, however many rows it claims.
        if (!topDown && stride > 0) {
            for (int top = 0, bottom = image.Height - 1; top < bottom; ++top, --bottom)
                std::swap_ranges(image.ScanLine(top), image.ScanLine(top) + stride, image.ScanLine(bottom));
        }
    }
    return image;
}

}  // namespace

std::size_t TBitmapImage::StrideFor(int width, int bitCount) {
    return std::size_t((std::uint64_t(std::max(width, 0)) * std::uint64_t(bitCount) + 31) / 32 * 4);
}

std::uint32_t TBitmapImage::PixelValue(int x, int y) const {
    const std::uint8_t* row = ScanLine(y);
    switch (BitCount) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF;
        case 8:
            return row[x];
        case 16:
            return Get16(row + 2 * x);
        case 24:
            return std::uint32_t(row[3 * x]) | (std::uint32_t(row[3 * x + 1]) << 8) |
                   (std::uint32_t(row[3 * x + 2]) << 16);
        default:
            return Get32(row + 4 * std::size_t(x));
    }
}

void TBitmapImage::SetPixelValue(int x, int y, std::uint32_t value) {
    std::uint8_t* row = ScanLine(y);
    switch (BitCount) {
        case 1: {
            const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
            row[x >> 3] = std::uint8_t(value & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 4: {
            const int shift = x & 1 ? 0 : 4;
            row[x >> 1] = std::uint8_t((row[x >> 1] & ~(0xF << shift)) | ((value & 0xF) << shift));
            break;
        }
        case 8:
            row[x] = std::uint8_t(value);
            break;
        case 16:
            row[2 * x] = std::uint8_t(value);
            row[2 * x + 1] = std::uint8_t(value >> 8);
            break;
        case 24:
            row[3 * x] = std::uint8_t(value);
            row[3 * x + 1] = std::uint8_t(value >> 8);
            row[3 * x + 2] = std::uint8_t(value >> 16);
            break;
        default:
            for (int i = 0; i < 4; ++i) row[4 * std::size_t(x) + i] = std::uint8_t(value >> (8 * i));
    }
}

TColor TBitmapImage::ValueToColor(std::uint32_t value) const {
    if (Indexed()) {
        std::size_t count;
        const TRGBQuad* table = TableOf(*this, count);
        return value < count ? table[value].Color() : clBlack;
    }
    if (BitCount == 24) return RGB(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value));
    std::uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
        const TChannel ch = ChannelOf(Masks[i]);
        c[i] = std::uint8_t(ScaleChannel((value & Masks[i]) >> ch.Shift, ch.Bits, 8));
    }
    return RGB(c[0], c[1], c[2]);
}

std::uint32_t TBitmapImage::ColorToValue(TColor color) const {
    const int rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    if (Indexed()) {
        std::size_t count;
        const TRGBQuad* table = TableOf(*this, count);
        std::uint32_t best = 0;
        long bestDistance = LONG_MAX;
        for (std::size_t i = 0; i < count; ++i) {
            const long dr = rgb[0] - table[i].Red, dg = rgb[1] - table[i].Green, db = rgb[2] - table[i].Blue;
            const long distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) bestDistance = distance, best = std::uint32_t(i);
        }
        return best;
    }
    if (BitCount == 24) return (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | std::uint32_t(rgb[2]);
    std::uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const TChannel ch = ChannelOf(Masks[i]);
        value |= (ScaleChannel(std::uint32_t(rgb[i]), 8, ch.Bits) << ch.Shift) & Masks[i];
    }
    return value;
}

void TBitmapImage::Reset(int width, int height, int bitCount) {
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    BitCount = bitCount;
    BitFields = false;
    CoreHeader = false;
    FileHeaderSize = FileCompression = 0;
    DefaultMasks(*this);
    Colors.clear();
    if (bitCount <= 8) {
        const int entries = 1 << bitCount;
        for (int i = 0; i < entries; ++i) {
            const auto grey = std::uint8_t(i * 255 / (entries - 1));
            Colors.push_back({grey, grey, grey, 0});
        }
    }
    const std::uint64_t size = std::uint64_t(Stride()) * std::uint64_t(Height);
    if (size > MaxPixelBytes) throw Exception(SOutOfMemory);
    Bits.assign(std::size_t(size), 0);
}

void TBitmapImage::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width && height == Height) return;
    const std::size_t newStride = StrideFor(width, BitCount);
    if (std::uint64_t(newStride) * std::uint64_t(height) > MaxPixelBytes) throw Exception(SOutOfMemory);

    TBitmapImage resized = *this;
    resized.Width = width;
    resized.Height = height;
    resized.Bits.assign(newStride * std::size_t(height), 0);
    const std::uint32_t white = ColorToValue(clWhite);
    const int keepWidth = std::min(width, Width);
    for (int y = 0; y < height; ++y) {
        int x = 0;
        if (y < Height) {
            if (BitCount >= 8) {
                std::memcpy(resized.ScanLine(y), ScanLine(y), std::size_t(keepWidth) * std::size_t(BitCount / 8));
                x = keepWidth;
            }
            for (; x < keepWidth; ++x) resized.SetPixelValue(x, y, PixelValue(x, y));
        }
        for (; x < width; ++x) resized.SetPixelValue(x, y, white);
    }
    *this = std::move(resized);
}

TBitmap::TBitmap() : FImage(std::make_shared<TBitmapImage>()) {}

TBitmap::TBitmap(int width, int height, int bitCount) : TBitmap() { FImage->Reset(width, height, bitCount); }

TBitmap::~TBitmap() = default;

TBitmapImage& TBitmap::MutableImage() {
    if (FImage.use_count() > 1) {
        FreeContext();
        FImage = std::make_shared<TBitmapImage>(*FImage);
    }
    return *FImage;
}

void TBitmap::SetWidth(int width) { SetSize(width, Height()); }
void TBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TBitmap::SetSize(int width, int height) {
    if (width == Width() && height == Height()) return;
    try {
        MutableImage().Resize(width, height);
    } catch (const std::bad_alloc&) {
        throw Exception(SOutOfMemory);
    }
}

void TBitmap::LoadFromStream(TStream& stream) {
    bool empty = false;
    try {
        auto image = std::make_shared<TBitmapImage>(ReadBmp(stream, empty));
        if (empty) {
            // No bytes: an empty bitmap of the same format.
            image = std::make_shared<TBitmapImage>(*FImage);
            image->Width = image->Height = 0;
            image->Bits.clear();
        }
        FreeContext();
        FImage = std::move(image);
    } catch (const std::bad_alloc&) {
        throw Exception(SOutOfMemory);
    }
}

void TBitmap::SaveToStream(TStream& stream) const {
    const TBitmapImage& image = *FImage;
    if (image.Empty()) return;
    const bool core = image.CoreHeader;
    const std::size_t entrySize = core ? 3 : 4;
    const std::size_t masksSize = !core && image.BitFields ? 12 : 0;
    const std::size_t stride = image.Stride();
    const std::uint64_t pixelBytes = std::uint64_t(stride) * std::uint64_t(image.Height);
    const std::uint32_t offset = std::uint32_t(FileHeaderSize + (core ? CoreHeaderSize : InfoHeaderSize) + masksSize +
                                               image.Colors.size() * entrySize);

    std::vector<std::uint8_t> head;
    head.reserve(offset);
    head.push_back('B');
    head.push_back('M');
    Put32(head, std::uint32_t(offset + pixelBytes));
    Put32(head, 0);  // two reserved words
    Put32(head, offset);
    if (core) {
        Put32(head, CoreHeaderSize);
        Put16(head, std::uint32_t(image.Width));
        Put16(head, std::uint32_t(image.Height));
        Put16(head, 1);
        Put16(head, std::uint32_t(image.BitCount));
    } else {
        Put32(head, InfoHeaderSize);
        Put32(head, std::uint32_t(image.Width));
        Put32(head, std::uint32_t(image.Height));
        Put16(head, 1);
        Put16(head, std::uint32_t(image.BitCount));
        Put32(head, image.BitFields ? BI_BITFIELDS : BI_RGB);
        Put32(head, std::uint32_t(pixelBytes));
        Put32(head, std::uint32_t(image.XPelsPerMeter));
        Put32(head, std::uint32_t(image.YPelsPerMeter));
        Put32(head, std::uint32_t(image.Colors.size()));
        Put32(head, image.ClrImportant);
        if (masksSize)
            for (std::uint32_t mask : image.Masks) Put32(head, mask);
    }
    for (const TRGBQuad& entry : image.Colors) {
        head.insert(head.end(), {entry.Blue, entry.Green, entry.Red});
        if (!core) head.push_back(entry.Reserved);
    }
    stream.WriteBuffer(head.data(), head.size());

    // Rows bottom-up, in chunks of about a megabyte.
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, (1u << 20) / std::max<std::size_t>(stride, 1));
    std::vector<std::uint8_t> chunk;
    for (int y = image.Height - 1; y >= 0;) {
        chunk.clear();
        for (std::size_t n = 0; n < rowsPerChunk && y >= 0; ++n, --y)
            chunk.insert(chunk.end(), image.ScanLine(y), image.ScanLine(y) + stride);
        stream.WriteBuffer(chunk.data(), chunk.size());
    }
}

void TBitmap::LoadFromFile(const std::string& path) {
    TFileReadStream stream(path);
    LoadFromStream(stream);
}

void TBitmap::SaveToFile(const std::string& path) const {
    TSafeFileWriteStream stream(path);
    SaveToStream(stream);
    stream.Commit();
}

void TBitmap::Assign(const TBitmap& source) {
    if (&source == this) return;
    FreeContext();
    FImage = source.FImage;
    Transparent = source.Transparent;
    FTransparentAuto = source.FTransparentAuto;
    FTransparentColor = source.FTransparentColor;
}

TColor TBitmap::TransparentColor() const {
    if (!FTransparentAuto) return FTransparentColor;
    if (Empty() || BitCount() == 1) return clWhite;
    return Pixel(0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
    FTransparentAuto = false;
    FTransparentColor = color;
}

void TBitmap::SetTransparentColorAuto() { FTransparentAuto = true; }

TCanvas& TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(*this);
    return *FCanvas;
}

TBitmapImage* TBitmap::Handle() {
    FreeContext();
    return &MutableImage();
}

void TBitmap::FreeContext() {
    if (FCanvas) FCanvas->Release();
}
