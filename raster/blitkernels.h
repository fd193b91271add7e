#pragma once
// The blits' row kernels: whole rows of pixels combined, widened, narrowed, expanded from or matched into
// monochrome bits. Built at -O3, each also for AVX2 where the processor has it; blit.cpp picks them.
#include <cstddef>
#include <cstdint>

#include "image.h"

enum class TOp { Copy, Not, And, Paint };

// How a row of bytes combines with the destination: d = op((s & And) ^ Xor, d) in the bits of Change.
// And and Xor map monochrome source bits (each 0 or all ones); colour rows pass as they are.
struct TCombine {
    TOp Op = TOp::Copy;
    std::uint64_t Change = ~0ull;
    std::uint64_t And = ~0ull, Xor = 0;
};

// One row: n bytes of source pixels (in the destination's layout) combined into the destination.
void CombineRow(std::uint8_t* d, const std::uint8_t* s, std::size_t n, const TCombine& c);

// The values of a monochrome 0 and 1 in the destination's format and, for 24-bit destinations, the eight
// pixels of each byte value in the destination's layout (16- and 32-bit ones pick lanes from the two values
// instead, so they need no table).
template <int DB>
struct TExpansion {
    std::uint32_t V0, V1;
    std::uint8_t Bytes[DB == 3 ? 256 : 1][8 * DB];
    TExpansion(std::uint32_t v0, std::uint32_t v1) : V0(v0), V1(v1) {
        if constexpr (DB == 3) {
            for (int b = 0; b < 256; ++b)
                for (int k = 0; k < 8; ++k) {
                    const std::uint32_t v = (b >> (7 - k)) & 1 ? v1 : v0;
                    for (int i = 0; i < DB; ++i) Bytes[b][k * DB + i] = std::uint8_t(v >> (8 * i));
                }
        }
    }
};

// w pixels of a monochrome row from pixel sx, expanded into 16-, 24- or 32-bit destination pixels and
// combined there.
void ExpandRow(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion<2>& x, const TCombine& c);
void ExpandRow(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion<3>& x, const TCombine& c);
void ExpandRow(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion<4>& x, const TCombine& c);

// w 24-bit pixels widened to 32 (the top byte 0) and combined into the destination.
void WidenRow(std::uint8_t* d, const std::uint8_t* s, int w, const TCombine& c);
// w 32-bit pixels cut to 24 into t, which must not overlap s.
void NarrowRow(std::uint8_t* t, const std::uint8_t* s, int w);
// w packed pixels of sb bytes into db bytes through their colours; t has room for one byte past the row.
void ConvertRow(std::uint8_t* t, const std::uint8_t* s, int w, int sb, int db, const TPackedCodec& from,
                const TPackedCodec& to);

// A colour row of w pixels of sb bytes as monochrome bits, from bit 7 of bits[0] on: 1 where the pixel's
// colorBits equal key. match is scratch with room for w rounded up to 8 bytes, the bytes past w 0.
void MatchRow(std::uint8_t* bits, std::uint8_t* match, const std::uint8_t* s, int w, int sb, std::uint32_t colorBits,
              std::uint32_t key);

// Source bits of a monochrome row, mapped by (s & And) ^ Xor: the bits as they are, inverted, or all one
// value. bits(i, n) gives the n bits of pixels i .. i+n-1 from bit 7 down.
struct TMonoBits {
    const std::uint8_t* Row;
    int SX;
    std::uint8_t And = 0xFF, Xor = 0;
    std::uint32_t operator()(int i, int n) const {
        const int q = SX + i;
        std::uint32_t window = std::uint32_t(Row[q >> 3]) << 8;
        if ((q & 7) + n > 8) window |= Row[(q >> 3) + 1];
        const auto s = std::uint8_t((window << (q & 7)) >> 8);
        return std::uint8_t((s & And) ^ Xor);
    }
    // The source bytes from pixel i on, when pixel i starts a byte; otherwise nullptr.
    const std::uint8_t* Aligned(int i) const { return (SX + i) & 7 ? nullptr : Row + ((SX + i) >> 3); }
};

// w monochrome pixels combined by op into a monochrome row from pixel dx.
void MonoRow(TOp op, std::uint8_t* drow, int dx, int w, const TMonoBits& bits);
