/*
 * Carries out raster blits between two images. BlitRows refuses formats it has no kernel for, then
 * works through its cases, each returning once done: monochrome to monochrome, colour to
 * monochrome, monochrome to colour, equal pixel values, and last a conversion through a scratch
 * row. The order matters, because later cases rely on the earlier ones having returned.
 * BlitReference and BlitTransparent skip the row kernels: they read each source pixel as a colour
 * and work out one destination value at a time.
 */
#include "blit.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "blitkernels.h"
#include "rasterops.h"

namespace {

// Any code besides these three, SRCCOPY among them, is carried out as a plain copy.
TOp OpOf(std::uint32_t rop) {
    switch (rop) {
        case NOTSRCCOPY:
            return TOp::Not;
        case SRCAND:
            return TOp::And;
        case SRCPAINT:
            return TOp::Paint;
        default:
            return TOp::Copy;
    }
}

// Works on all 32 bits, so Not also sets bits above a narrow pixel: ~1 is 0xFFFFFFFE. The caller
// masks the result to the bits it stores.
std::uint32_t Combine(std::uint32_t rop, std::uint32_t s, std::uint32_t d) {
    switch (OpOf(rop)) {
        case TOp::Not:
            return ~s;
        case TOp::And:
            return s & d;
        case TOp::Paint:
            return s | d;
        default:
            return s;
    }
}

// The bits of a destination's row bytes that a blit may change, as a 64-bit word of whole pixels: 16- and
// 32-bit pixels keep their bits outside the masks, every bit of a 24-bit pixel is colour. Rows of a block
// start on a pixel, so the pattern lines up with every 8 bytes of the block.
std::uint64_t ChangeMask(const TPixelFormat& df) {
    const std::uint64_t used = df.UsedBits();
    // With used bits 0x7FFF this gives 0x7FFF7FFF7FFF7FFF, so bit 15 of each of the four pixels
    // survives.
    if (df.BitCount == 16) return (used & 0xFFFF) * 0x0001000100010001ull;
    if (df.BitCount == 32) return used * 0x0000000100000001ull;
    return ~0ull;
}

// Formats that pass share their three low bytes, so WidenRow and NarrowRow can go between them by
// adding or dropping the fourth.
bool DefaultRgb(const TPixelFormat& f) {
    return f.BitCount == 24 ||
           (f.BitCount == 32 && f.Masks[0] == 0xFF0000 && f.Masks[1] == 0xFF00 && f.Masks[2] == 0xFF);
}

// Values of the source mean the same colours in the destination, bit for bit.
bool SameValues(const TPixelFormat& from, const TPixelFormat& to) {
    if (DefaultRgb(from) && DefaultRgb(to)) return true;
    // Equal masks alone are not enough: without a lossless codec the row takes the ConvertRow path
    // through colours.
    return from.BitCount == to.BitCount && std::equal(std::begin(from.Masks), std::end(from.Masks), to.Masks) &&
           TPackedCodec(from).Lossless();
}

bool Packed(const TPixelFormat& f) { return f.BitCount == 16 || f.BitCount == 24 || f.BitCount == 32; }

}  // namespace

bool BlitRows(const TBlitSide& dst, const TBlitSide& src, const TBlitBlock& b, std::uint32_t rop) {
    TBitmapImage& to = *dst.Pixels;
    const TBitmapImage& from = *src.Pixels;
    const TPixelFormat df = to.Format(), sf = from.Format();
    // Tested ahead of the empty block, so an unserved pair gives false whatever the size.
    if (!(df.Mono() || Packed(df)) || !(sf.Mono() || Packed(sf))) return false;
    if (b.W <= 0 || b.H <= 0) return true;
    const TColor key = src.Holder->Format().Held(src.BkColor);
    const TOp op = OpOf(rop);

    if (df.Mono() && sf.Mono()) {
        // A 0 pixel is black and a 1 white: each becomes 1 where it is the key.
        const bool zero = key == clBlack, one = key == clWhite;
        // Key white gives 0xFF and 0, passing bits unchanged; key black gives 0xFF and 0xFF,
        // inverting them; any other key gives 0 and 0, so each source bit becomes 0.
        const auto and_ = std::uint8_t(zero != one ? 0xFF : 0), xor_ = std::uint8_t(zero ? 0xFF : 0);
        for (int j = 0; j < b.H; ++j)
            MonoRow(op, to.ScanLine(b.Y + j), b.X, b.W, TMonoBits{from.ScanLine(b.SY + j), b.SX, and_, xor_});
        return true;
    }
    if (df.Mono()) {
        // A key the source cannot hold matches nothing.
        const std::uint32_t colorBits = sf.ColorBits(), keyValue = sf.ColorToValue(key);
        // If the key changes on the way to a pixel value and back, MatchRow gets mask 0 and key 1:
        // a masked pixel is then 0 and never equals 1.
        const bool held = sf.ValueToColor(keyValue) == key;
        // For 13 pixels this makes 2 bytes of bits and 16 of match. Both start as zeros and each
        // row has the same width, so match stays 0 past the last pixel, as MatchRow needs.
        std::vector<std::uint8_t> bits(std::size_t(b.W + 7) / 8), match(bits.size() * 8);
        const int sb = sf.BitCount / 8;
        for (int j = 0; j < b.H; ++j) {
            MatchRow(bits.data(), match.data(), from.ScanLine(b.SY + j) + std::size_t(b.SX) * std::size_t(sb), b.W, sb,
                     held ? colorBits : 0, held ? keyValue & colorBits : 1);
            MonoRow(op, to.ScanLine(b.Y + j), b.X, b.W, TMonoBits{bits.data(), 0});
        }
        return true;
    }
    const TCombine combine{op, ChangeMask(df)};
    const int db = df.BitCount / 8, sb = sf.BitCount / 8;
    const std::size_t bytes = std::size_t(b.W) * std::size_t(db);
    auto target = [&](int j) { return to.ScanLine(b.Y + j) + std::size_t(b.X) * std::size_t(db); };
    auto source = [&](int j) { return from.ScanLine(b.SY + j) + std::size_t(b.SX) * std::size_t(sb); };
    if (sf.Mono()) {
        const std::uint32_t v0 = df.ColorToValue(dst.TextColor), v1 = df.ColorToValue(dst.BkColor);
        // One expansion serves all rows; for 24-bit pixels its table takes 256 * 24 = 6144 bytes,
        // kept on the heap.
        auto expand = [&](auto expansion) {
            for (int j = 0; j < b.H; ++j) ExpandRow(target(j), from.ScanLine(b.SY + j), b.SX, b.W, *expansion, combine);
        };
        if (db == 2)
            expand(std::make_unique<TExpansion<2>>(v0, v1));
        else if (db == 3)
            expand(std::make_unique<TExpansion<3>>(v0, v1));
        else
            expand(std::make_unique<TExpansion<4>>(v0, v1));
        return true;
    }
    const bool same = SameValues(sf, df);
    if (same && sb == db) {
        for (int j = 0; j < b.H; ++j) CombineRow(target(j), source(j), bytes, combine);
        return true;
    }
    // Pixel sizes differ from here on, so equal values with a 3-byte source mean a 32-bit
    // destination.
    if (same && sb == 3) {
        for (int j = 0; j < b.H; ++j) WidenRow(target(j), source(j), b.W, combine);
        return true;
    }
    // Each other source row goes into the destination's layout in a row of scratch first.
    std::vector<std::uint8_t> scratch(bytes + 1);
    // The extra byte takes the overhang of ConvertRow's 4-byte stores: five 3-byte pixels fill 15
    // bytes, but the last store covers bytes 12 to 15.
    std::uint8_t* t = scratch.data();
    const TPackedCodec fromCodec(sf), toCodec(df);
    for (int j = 0; j < b.H; ++j) {
        // Only 32-bit to 24-bit is left with equal values.
        if (same)
            NarrowRow(t, source(j), b.W);
        else
            ConvertRow(t, source(j), b.W, sb, db, fromCodec, toCodec);
        CombineRow(target(j), t, bytes, combine);
    }
    return true;
}

void BlitReference(const TBlitSide& dst, const TBlitSide& src, const TBlitBlock& b, std::uint32_t rop) {
    TBitmapImage& to = *dst.Pixels;
    const TBitmapImage& from = *src.Pixels;
    const TPixelFormat df = to.Format(), sf = from.Format();
    const TColor key = src.Holder->Format().Held(src.BkColor);
    const bool tableDst = df.Indexed() && !df.Mono();
    const std::uint32_t used = df.UsedBits();
    for (int j = 0; j < b.H; ++j) {
        for (int i = 0; i < b.W; ++i) {
            const TColor s = sf.ValueToColor(from.PixelValue(b.SX + i, b.SY + j));
            const std::uint32_t d = to.PixelValue(b.X + i, b.Y + j);
            std::uint32_t result;
            if (df.Mono()) {
                // The mask drops the high bits an inversion sets: a match gives ~1 & 1 = 0.
                result = Combine(rop, s == key ? 1 : 0, d) & 1;
            } else {
                const TColor color = sf.Mono() ? (s == clWhite ? dst.BkColor : dst.TextColor) : s;
                // Table indices mean nothing bit by bit, so the operation acts on colours;
                // 0xFFFFFF clears the top byte that Not sets.
                if (tableDst)
                    result = df.ColorToValue(Combine(rop, color, df.ValueToColor(d)) & 0xFFFFFF);
                else
                    result = (Combine(rop, df.ColorToValue(color), d) & used) | (d & ~used);
            }
            to.SetPixelValue(b.X + i, b.Y + j, result);
        }
    }
}

// Two colours are compared here: key decides which pixels are skipped, the background which become
// 1 on a monochrome destination. If both are held as the same colour, the pixels written there are
// all 0.
void BlitTransparent(const TBlitSide& dst, const TBlitSide& src, const TBlitBlock& b, TColor key) {
    TBitmapImage& to = *dst.Pixels;
    const TBitmapImage& from = *src.Pixels;
    const TPixelFormat df = to.Format(), sf = from.Format();
    const TColor heldKey = src.Holder->Format().Held(key);
    const TColor heldBk = src.Holder->Format().Held(src.BkColor);
    const std::uint32_t used = df.UsedBits();
    for (int j = 0; j < b.H; ++j) {
        for (int i = 0; i < b.W; ++i) {
            const TColor s = sf.ValueToColor(from.PixelValue(b.SX + i, b.SY + j));
            if (s == heldKey) continue;
            const std::uint32_t d = to.PixelValue(b.X + i, b.Y + j);
            std::uint32_t value;
            if (df.Mono())
                value = s == heldBk ? 1 : 0;
            else
                value = df.ColorToValue(sf.Mono() ? (s == clWhite ? dst.BkColor : dst.TextColor) : s);
            to.SetPixelValue(b.X + i, b.Y + j, (value & used) | (d & ~used));
        }
    }
}
