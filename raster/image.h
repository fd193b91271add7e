#pragma once
// The pixels of one bitmap in its own format, and the buffer that holds them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "colors.h"
#include "pixelformat.h"

// Largest pixel buffer (or colour table) a file may ask for; a 32-bit original could never hold more.
// The fuzzing build lowers it so that each input runs fast.
#ifndef KORRABIN_MAX_PIXEL_BYTES
#define KORRABIN_MAX_PIXEL_BYTES (std::uint64_t(1) << 30)
#endif
inline constexpr std::uint64_t MaxPixelBytes = KORRABIN_MAX_PIXEL_BYTES;

// Leaves new elements uninitialised when a buffer grows, so that a reader can put file bytes straight
// into fresh memory without paying for a zero-fill first. Whoever grows a buffer writes every byte.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <class U>
    struct rebind {
        using other = TNoInitAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using TPixelBuffer = std::vector<std::uint8_t, TNoInitAllocator<std::uint8_t>>;

// The pixels of one bitmap in its own format, each row padded to 4 bytes as in a BMP file. Rows are kept in
// the order their file stores them, so that a load is one pass; ScanLine hides the order from everyone else.
// This is also what the drawing layer's bitmap handles point at.
struct TBitmapImage {
    int Width = 0;
    int Height = 0;
    int BitCount = 24;                   // 1, 4, 8, 16, 24 or 32
    bool BitFields = false;              // written with bit-field compression (16 and 32 bits)
    std::uint32_t Masks[3] = {0, 0, 0};  // red, green, blue masks of 16- and 32-bit pixels
    bool CoreHeader = false;             // came with the 12-byte OS/2 core header, and is written so
    std::vector<TRGBQuad> Colors;        // colour table (1, 4 and 8 bits; optional for deeper ones)
    TPixelBuffer Bits;                   // Stride() * Height bytes
    bool BottomUp = false;               // Bits hold the last row first, as a bottom-up file does
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    std::uint32_t ClrImportant = 0;
    // What the header of the file it was read from said, for reports only (the writer goes by CoreHeader
    // and BitFields): the header's size (12 core, 40 info, 108, 124 ...) and its compression (BI_RGB 0,
    // BI_RLE8 1, BI_RLE4 2, BI_BITFIELDS 3). Both 0 for an image not read from a file.
    std::uint32_t FileHeaderSize = 0;
    std::uint32_t FileCompression = 0;
    // Pixel bytes the file's headers promised and its end cut off (read as 0), for reports only.
    std::uint64_t MissingBytes = 0;

    // Bytes per row, padded to a multiple of 4.
    static std::size_t StrideFor(int width, int bitCount);
    std::size_t Stride() const { return StrideFor(Width, BitCount); }
    bool Empty() const { return Width == 0 || Height == 0; }
    bool Indexed() const { return BitCount <= 8; }

    // Where row y (0 at the top) starts in Bits.
    std::size_t RowOffset(int y) const { return std::size_t(BottomUp ? Height - 1 - y : y) * Stride(); }
    std::uint8_t* ScanLine(int y) { return Bits.data() + RowOffset(y); }
    const std::uint8_t* ScanLine(int y) const { return Bits.data() + RowOffset(y); }

    // Same size and depth, and the same bytes in every row (padding included), whatever order each keeps
    // its rows in.
    bool SameRows(const TBitmapImage& other) const;

    // The format as the conversions see it; valid while Colors is not changed.
    TPixelFormat Format() const;

    // The stored value of a pixel: a table index, or the packed 16/24/32-bit word.
    std::uint32_t PixelValue(int x, int y) const;
    void SetPixelValue(int x, int y, std::uint32_t value);

    // See TPixelFormat.
    TColor ValueToColor(std::uint32_t value) const { return Format().ValueToColor(value); }
    std::uint32_t ColorToValue(TColor color) const { return Format().ColorToValue(color); }

    TColor Pixel(int x, int y) const { return ValueToColor(PixelValue(x, y)); }
    void SetPixel(int x, int y, TColor color) { SetPixelValue(x, y, ColorToValue(color)); }

    // Sets the format for a new, blank image: masks and table as a plain BMP of that depth has them
    // (for 1, 4 and 8 bits a grey ramp table), every pixel 0.
    void Reset(int width, int height, int bitCount);
    // Keeps the top-left and the row order; new columns and rows are white. Fails with "Out of memory" past
    // the limit.
    // Needs the old pixels plus the new ones at most, and only the new size when the width stays.
    void Resize(int width, int height);
};
