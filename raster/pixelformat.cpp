/*
 * Converts between stored pixel values and colours, for table formats by lookup and nearest match,
 * for masked ones by cutting out each channel and rescaling it to or from 8 bits. ChannelOf and
 * ScaleChannel are the base that the TPixelFormat conversions share with TPackedCodec, which
 * tabulates them per channel, so a change to either function reaches both paths. TNearestEntry
 * instead remembers results of the table search as colours turn up.
 */
#include "pixelformat.h"

#include <bit>
#include <climits>

TChannel ChannelOf(std::uint32_t mask) {
    // An empty mask has no lowest bit to count from, so it becomes a channel of 0 bits.
    if (mask == 0) return {};
    const int shift = std::countr_zero(mask);
    // For 0x03E0 there are 5 zeros below and 22 above, giving shift 5 and 32 - 22 - 5 = 5 bits.
    // Gaps inside a mask count towards the width.
    return {shift, 32 - std::countl_zero(mask) - shift};
}

std::uint32_t ScaleChannel(std::uint32_t value, int from, int to) {
    // Without this a channel of 0 bits would never advance the loop below.
    if (from <= 0) return 0;
    if (from >= to) return value >> (from - to);
    std::uint32_t result = 0;
    int filled = 0;
    while (filled < to) {
        // Lays copies of the value side by side from the top, cutting the last one short. Widening
        // 22 from 5 to 8 bits gives 22 << 3 = 176, then 22 >> 2 = 5, together 181; a full 31
        // becomes 255, so white stays white.
        const int shift = to - filled - from;
        result |= shift >= 0 ? value << shift : value >> -shift;
        filled += from;
    }
    return to >= 32 ? result : result & ((1u << to) - 1);  // a channel may fill the whole word
}

void DefaultMasks(int bitCount, std::uint32_t masks[3]) {
    if (bitCount == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bitCount == 32) {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    } else {
        masks[0] = masks[1] = masks[2] = 0;
    }
}

namespace {

const TRGBQuad MonoTable[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

// The table a format without one stands for: a monochrome bitmap is black and white.
const TRGBQuad* TableOf(const TPixelFormat& format, std::size_t& count) {
    if (format.Mono()) {
        count = 2;
        return MonoTable;
    }
    count = format.TableSize;
    return format.Table;
}

}  // namespace

bool TPixelFormat::Mono() const { return BitCount == 1 && TableSize == 0; }

std::uint32_t TPixelFormat::UsedBits() const {
    switch (BitCount) {
        case 16:
            // Mask bits above the 16-bit word can never be stored in a pixel.
            return (Masks[0] | Masks[1] | Masks[2]) & 0xFFFF;
        case 24:
            return 0xFFFFFF;
        case 32:
            return Masks[0] | Masks[1] | Masks[2];
        default:
            return (1u << BitCount) - 1;
    }
}

std::uint32_t TPixelFormat::ColorBits() const {
    if (BitCount == 24) return 0xFFFFFF;
    std::uint32_t bits = 0;
    for (std::uint32_t mask : Masks) {
        const TChannel ch = ChannelOf(mask);
        // Only the top 8 bits of a wide channel reach the colour.
        bits |= ch.Bits > 8 ? mask & (0xFFu << (ch.Shift + ch.Bits - 8)) : mask;
    }
    return BitCount == 16 ? bits & 0xFFFF : bits;
}

TColor TPixelFormat::ValueToColor(std::uint32_t value) const {
    if (Indexed()) {
        std::size_t count;
        const TRGBQuad* table = TableOf(*this, count);
        return value < count ? table[value].Color() : clBlack;
    }
    // The stored word has red in its high byte.
    if (BitCount == 24) return RGB(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value));
    std::uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
        const TChannel ch = ChannelOf(Masks[i]);
        c[i] = std::uint8_t(ScaleChannel((value & Masks[i]) >> ch.Shift, ch.Bits, 8));
    }
    return RGB(c[0], c[1], c[2]);
}

std::uint32_t TPixelFormat::ColorToValue(TColor color) const {
    const int rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    if (Indexed()) {
        std::size_t count;
        const TRGBQuad* table = TableOf(*this, count);
        std::uint32_t best = 0;
        long bestDistance = LONG_MAX;
        for (std::size_t i = 0; i < count; ++i) {
            const long dr = rgb[0] - table[i].Red, dg = rgb[1] - table[i].Green, db = rgb[2] - table[i].Blue;
            const long distance = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the first of equally near entries; an empty table leaves
            // index 0.
            if (distance < bestDistance) bestDistance = distance, best = std::uint32_t(i);
        }
        return best;
    }
    if (BitCount == 24) return (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | std::uint32_t(rgb[2]);
    std::uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const TChannel ch = ChannelOf(Masks[i]);
        // In 5-5-5, red 255 becomes 31 << 10 = 0x7C00 and green 128 becomes 16 << 5 = 0x0200. The
        // final mask drops bits that would land in a gap of the channel.
        value |= (ScaleChannel(std::uint32_t(rgb[i]), 8, ch.Bits) << ch.Shift) & Masks[i];
    }
    return value;
}

TPackedCodec::TPackedCodec(const TPixelFormat& format) {
    std::uint32_t masks[3] = {format.Masks[0], format.Masks[1], format.Masks[2]};
    // A 24-bit format's own masks are not consulted by the plain conversions, so the same fixed
    // byte layout is put in here.
    if (format.BitCount == 24) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    std::uint32_t seen = 0;
    for (int i = 0; i < 3; ++i) {
        const TChannel ch = ChannelOf(masks[i]);
        FMasks[i] = masks[i];
        // A channel wider than 8 bits keeps its top 8, so its index is shifted down past the rest.
        FDecodeShift[i] = ch.Shift + (ch.Bits > 8 ? ch.Bits - 8 : 0);
        // A channel narrower than 8 bits never reaches the upper decode entries: 5 bits index only
        // 0 to 31.
        for (std::uint32_t v = 0; v < 256; ++v) {
            FDecode[i][v] = std::uint8_t(ch.Bits > 8 ? v : ScaleChannel(v, ch.Bits, 8));
            FEncode[i][v] = (ScaleChannel(v, 8, ch.Bits) << ch.Shift) & masks[i];
        }
        const bool contiguous = std::popcount(masks[i]) == ch.Bits;
        // A gap loses bits when encoding, a wide channel loses its low ones, and overlapping
        // channels disturb each other. A channel of up to 8 unbroken bits survives: 22 widens to
        // 181, and 181 >> 3 is 22 again.
        if (!contiguous || ch.Bits > 8 || (seen & masks[i])) FLossless = false;
        seen |= masks[i];
    }
    if (format.BitCount == 16 && (seen & ~0xFFFFu)) FLossless = false;
}

// Runs the full table search once per distinct colour. The format is held by reference, so it and
// its table must outlive this object and stay unchanged, or remembered answers go stale.
std::uint32_t TNearestEntry::operator()(TColor color) {
    // Open addressing over a small power-of-two table; most pictures hold few colours.
    if (FKeys.empty() || FUsed * 2 >= FKeys.size()) {
        // Starts at 64 slots and doubles once half are used, so each probe loop is sure to meet an
        // empty slot and end.
        std::vector<std::uint32_t> keys(FKeys.empty() ? 64 : FKeys.size() * 2, 0), values(keys.size());
        std::swap(keys, FKeys);
        std::swap(values, FValues);
        FUsed = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i]) {
                // Slots depend on the table's size, so old entries are placed afresh; the mask
                // works as a remainder because the size is a power of two.
                std::size_t at = (keys[i] * 2654435761u) & (FKeys.size() - 1);
                while (FKeys[at]) at = (at + 1) & (FKeys.size() - 1);
                FKeys[at] = keys[i], FValues[at] = values[i], ++FUsed;
            }
    }
    // The offset keeps black, colour 0, distinct from an empty slot.
    const std::uint32_t key = color + 1;
    std::size_t at = (key * 2654435761u) & (FKeys.size() - 1);
    while (FKeys[at]) {
        if (FKeys[at] == key) return FValues[at];
        at = (at + 1) & (FKeys.size() - 1);
    }
    FKeys[at] = key;
    FValues[at] = FFormat.ColorToValue(color);
    ++FUsed;
    return FValues[at];
}
