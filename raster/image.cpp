/*
 * Packs and unpacks pixels inside padded rows and changes the shape of a bitmap while Bits stays
 * in step with Width, Height, BitCount and BottomUp. Pixel access finds its row through ScanLine,
 * so it works the same for either row order; x and y are not range-checked and must lie inside the
 * image. Reset starts a blank image, while Resize carries pixels over and must handle both row
 * orders itself. Both refuse sizes past MaxPixelBytes by throwing.
 */
#include "image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "lefields.h"

std::size_t TBitmapImage::StrideFor(int width, int bitCount) {
    // Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 words, 16 bytes. The product is 64-bit so a wide row cannot overflow, and a
    // negative width counts as 0.
    return std::size_t((std::uint64_t(std::max(width, 0)) * std::uint64_t(bitCount) + 31) / 32 * 4);
}

TPixelFormat TBitmapImage::Format() const {
    TPixelFormat format;
    format.BitCount = BitCount;
    std::copy(std::begin(Masks), std::end(Masks), std::begin(format.Masks));
    format.Table = Colors.data();
    format.TableSize = Colors.size();
    return format;
}

bool TBitmapImage::SameRows(const TBitmapImage& other) const {
    if (Width != other.Width || Height != other.Height || BitCount != other.BitCount) return false;
    // Equal row order lets the buffers be compared whole; otherwise each row is looked up by its
    // picture position. Masks and colour tables take no part.
    if (BottomUp == other.BottomUp) return Bits == other.Bits;
    if (Stride() == 0) return true;  // rows without bytes (and perhaps no buffer to point into)
    for (int y = 0; y < Height; ++y)
        if (std::memcmp(ScanLine(y), other.ScanLine(y), Stride()) != 0) return false;
    return true;
}

namespace {

// Writes value into pixels [from, to) of a row.
void FillRow(TBitmapImage& image, int y, int from, int to, std::uint32_t value) {
    for (int x = from; x < to; ++x) image.SetPixelValue(x, y, value);
}

}  // namespace

std::uint32_t TBitmapImage::PixelValue(int x, int y) const {
    const std::uint8_t* row = ScanLine(y);
    switch (BitCount) {
        case 1:
            // The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted down by 5.
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF;
        case 8:
            return row[x];
        case 16:
            return ReadLE<2>(row + 2 * x);
        case 24:
            return ReadLE<3>(row + 3 * x);
        default:
            return ReadLE<4>(row + 4 * std::size_t(x));
    }
}

void TBitmapImage::SetPixelValue(int x, int y, std::uint32_t value) {
    std::uint8_t* row = ScanLine(y);
    switch (BitCount) {
        case 1: {
            const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
            // Pixels below 8 bits share a byte, so it is read, changed and written back to keep
            // the neighbours.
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
            WriteLE<2>(row + 2 * x, value);
            break;
        case 24:
            WriteLE<3>(row + 3 * x, value);
            break;
        default:
            WriteLE<4>(row + 4 * std::size_t(x), value);
    }
}

void TBitmapImage::Reset(int width, int height, int bitCount) {
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    BitCount = bitCount;
    BitFields = false;
    CoreHeader = false;
    BottomUp = false;
    FileHeaderSize = FileCompression = 0;
    MissingBytes = 0;
    DefaultMasks(BitCount, Masks);
    Colors.clear();
    if (bitCount <= 8) {
        const int entries = 1 << bitCount;
        for (int i = 0; i < entries; ++i) {
            // Spreads the ramp evenly from 0 to 255: with 16 entries the step is 17, with 2 they
            // are black and white.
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
    const std::size_t oldStride = Stride();
    const std::size_t newStride = StrideFor(width, BitCount);
    // Checked before anything is modified, so a refused size leaves the image as it was.
    if (std::uint64_t(newStride) * std::uint64_t(height) > MaxPixelBytes) throw Exception(SOutOfMemory);
    // For a table without pure white this is its nearest entry.
    const std::uint32_t white = ColorToValue(clWhite);
    const int keptRows = std::min(height, Height);
    const int keptWidth = std::min(width, Width);
    const std::size_t keptBytes = (std::size_t(keptWidth) * std::size_t(BitCount) + 7) / 8;

    const int oldHeight = Height;
    TPixelBuffer old;
    if (newStride == oldStride) {
        // Same row length: the kept rows stay in the buffer, which only grows or shrinks, so the change needs
        // no second sheet. Last-row-first storage keeps the top rows at its end: they move by the rows that
        // come or go.
        const std::size_t shift = std::size_t(std::abs(height - Height)) * newStride;
        // Equal strides do not mean equal widths: at 1 bit, widths 10 and 20 both take 4 bytes, so
        // the loop below still has to clean up columns.
        const std::size_t kept = std::size_t(keptRows) * newStride;
        // Must run before the buffer shrinks, which cuts off its end. Going from 5 rows to 3 at
        // stride 4, bytes 8 to 19 move to the front.
        if (BottomUp && height < Height && kept > 0) std::memmove(Bits.data(), Bits.data() + shift, kept);
        Bits.resize(newStride * std::size_t(height));
        // Growing needs the opposite order: the room must exist before the kept rows move up,
        // leaving the new bottom rows first.
        if (BottomUp && height > Height && kept > 0) std::memmove(Bits.data() + shift, Bits.data(), kept);
        // Gives memory back only when the slack exceeds an eighth of the size, as that costs a
        // reallocation.
        if (Bits.capacity() > Bits.size() + Bits.size() / 8) Bits.shrink_to_fit();
    } else {
        // Only the new pixels are allocated next to the old ones.
        old = TPixelBuffer(newStride * std::size_t(height));
        // Bits is now the new buffer, still uninitialised, so the loop below has to write each of
        // its bytes.
        std::swap(Bits, old);
    }
    // Set before the loop because ScanLine computes its offsets from them.
    Width = width;
    Height = height;
    if (newStride == 0) return;  // no bytes in any row, however many rows there are
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = ScanLine(y);
        if (y >= keptRows) {
            // FillRow writes pixels only, so the padding is zeroed first.
            std::memset(row, 0, newStride);
            FillRow(*this, y, 0, width, white);
            continue;
        }
        if (!old.empty() && keptBytes > 0) {
            // Height is already the new one, so the old position is worked out from oldHeight.
            const int oldRow = BottomUp ? oldHeight - 1 - y : y;
            std::memcpy(row, old.data() + std::size_t(oldRow) * oldStride, keptBytes);
        }
        // Whatever follows the kept pixels (columns cut off, padding) starts as 0, then new columns are white.
        const std::size_t keptBits = std::size_t(keptWidth) * std::size_t(BitCount);
        // Keeps the top bits that hold pixels: with 3 bits kept, 0xFF00 >> 3 has low byte 0xE0.
        if (keptBits % 8) row[keptBits / 8] &= std::uint8_t(0xFF00 >> (keptBits % 8));
        std::memset(row + keptBits / 8 + (keptBits % 8 ? 1 : 0), 0, newStride - keptBytes);
        FillRow(*this, y, keptWidth, width, white);
    }
}
