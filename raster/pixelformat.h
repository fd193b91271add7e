#pragma once
// Pixel formats: the one place that knows how a format packs its values, what its masks and table mean,
// and how a value turns into a colour and back. No Qt, no images; the bitmap and blit code build on this.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colors.h"

// One colour channel of a masked (16- or 32-bit) format.
struct TChannel {
    int Shift = 0;
    int Bits = 0;  // from the lowest to the highest set bit of the mask
};
TChannel ChannelOf(std::uint32_t mask);

// Widens or narrows an n-bit channel value to `to` bits; widening repeats the top bits.
std::uint32_t ScaleChannel(std::uint32_t value, int from, int to);

// The masks a plain BMP of that depth has: 5-5-5 for 16 bits, 8-8-8 for 32, none below.
void DefaultMasks(int bitCount, std::uint32_t masks[3]);

// What a format is: depth, masks and table. A view: the table belongs to the image it was taken from.
struct TPixelFormat {
    int BitCount = 24;
    std::uint32_t Masks[3] = {0, 0, 0};
    const TRGBQuad* Table = nullptr;
    std::size_t TableSize = 0;

    bool Indexed() const { return BitCount <= 8; }
    // A 1-bit format without a table: its pixels read as black (0) and white (1).
    bool Mono() const;
    // The bits of a stored value that carry colour; a blit leaves the others of a pixel as they were.
    std::uint32_t UsedBits() const;
    // The bits of a masked or 24-bit value that decide its colour: values equal under this mask read as
    // equal colours (a channel wider than 8 bits counts with its top 8).
    std::uint32_t ColorBits() const;

    // A stored value as a colour: through the table (an index beyond it is black) or the masks
    // (a narrower channel widens by repeating its top bits, a wider one keeps its top 8, no mask gives 0).
    TColor ValueToColor(std::uint32_t value) const;
    // The value that stands for a colour: the nearest table entry (the first on a tie) or the packed word.
    std::uint32_t ColorToValue(TColor color) const;
    // A colour as the format holds it: what it reads back as after being stored.
    TColor Held(TColor color) const { return ValueToColor(ColorToValue(color)); }
};

// A masked or 24-bit format's conversions worked out once, for loops over many pixels: per channel a
// table from the value's bits to 8 bits and from 8 bits to the packed channel. Gives exactly what
// TPixelFormat's ValueToColor and ColorToValue give for the same format.
class TPackedCodec {
public:
    explicit TPackedCodec(const TPixelFormat& format);

    TColor Decode(std::uint32_t value) const {
        return TColor(FDecode[0][(value & FMasks[0]) >> FDecodeShift[0]]) |
               TColor(FDecode[1][(value & FMasks[1]) >> FDecodeShift[1]]) << 8 |
               TColor(FDecode[2][(value & FMasks[2]) >> FDecodeShift[2]]) << 16;
    }
    std::uint32_t Encode(TColor color) const {
        return FEncode[0][GetRValue(color)] | FEncode[1][GetGValue(color)] | FEncode[2][GetBValue(color)];
    }
    // Values keep their colour bits through Decode and then Encode into the same format.
    bool Lossless() const { return FLossless; }

private:
    std::uint32_t FMasks[3];
    int FDecodeShift[3];
    std::uint8_t FDecode[3][256];
    std::uint32_t FEncode[3][256];
    bool FLossless = true;
};

// The nearest table entry for each colour a loop meets, remembered: stores full colours back into a table.
class TNearestEntry {
public:
    explicit TNearestEntry(const TPixelFormat& format) : FFormat(format) {}
    std::uint32_t operator()(TColor color);

private:
    const TPixelFormat& FFormat;
    std::vector<std::uint32_t> FKeys;  // colour + 1 in each used slot (0: empty)
    std::vector<std::uint32_t> FValues;
    std::size_t FUsed = 0;
};
