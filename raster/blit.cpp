#include "blit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>
#include <type_traits>

#include "rasterops.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Pixel words are loaded and stored with memcpy in the host's order, which must be the file's.
static_assert(std::endian::native == std::endian::little);

namespace {

enum class TOp { Copy, Not, And, Paint };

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

template <TOp Op, class T>
constexpr T Apply(T s, T d) {
    if constexpr (Op == TOp::Not) return ~s;
    if constexpr (Op == TOp::And) return s & d;
    if constexpr (Op == TOp::Paint) return s | d;
    (void)d;
    return s;
}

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

template <int Bytes>
std::uint32_t Load(const std::uint8_t* p) {
    if constexpr (Bytes == 2) return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
    if constexpr (Bytes == 3) return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    if constexpr (Bytes == 4) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int Bytes>
void Store(std::uint8_t* p, std::uint32_t v) {
    if constexpr (Bytes == 4) {
        std::memcpy(p, &v, 4);
    } else {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        if constexpr (Bytes == 3) p[2] = std::uint8_t(v >> 16);
    }
}

// Runs f with the operation as a compile-time constant, so the loops carry no switch. Inlined, with an
// always-inline f, into each processor build of a row kernel, so the loops are built for each.
template <class F>
[[gnu::always_inline]] inline void WithOp(TOp op, F&& f) {
    switch (op) {
        case TOp::Not:
            return f(std::integral_constant<TOp, TOp::Not>{});
        case TOp::And:
            return f(std::integral_constant<TOp, TOp::And>{});
        case TOp::Paint:
            return f(std::integral_constant<TOp, TOp::Paint>{});
        default:
            return f(std::integral_constant<TOp, TOp::Copy>{});
    }
}

// The same for a packed format's bytes per pixel.
template <class F>
void WithBytes(int bitCount, F&& f) {
    switch (bitCount) {
        case 16:
            return f(std::integral_constant<int, 2>{});
        case 24:
            return f(std::integral_constant<int, 3>{});
        default:
            return f(std::integral_constant<int, 4>{});
    }
}

// The bits of a destination's row bytes that a blit may change, as a 64-bit word of whole pixels: 16- and
// 32-bit pixels keep their bits outside the masks, every bit of a 24-bit pixel is colour. Rows of a block
// start on a pixel, so the pattern lines up with every 8 bytes of the block.
std::uint64_t ChangeMask(const TPixelFormat& df) {
    const std::uint64_t used = df.UsedBits();
    if (df.BitCount == 16) return (used & 0xFFFF) * 0x0001000100010001ull;
    if (df.BitCount == 32) return used * 0x0000000100000001ull;
    return ~0ull;
}

// The row kernels below are the blits' inner loops; each is also built for AVX2 and picked at load time
// on a processor that has it, since these loops are bound by how many bytes an instruction moves.
// The loops they run are inlined into each build of them. A few kernels have a second body for AVX2
// (byte shuffles, compare masks), chosen the same way. GCC on x86-64 only (clang builds, such as the
// fuzzing one, take the portable loops).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KORRABIN_X86_VERSIONS 1
#define KORRABIN_ROW_KERNEL [[gnu::target_clones("avx2", "default")]]
#else
#define KORRABIN_X86_VERSIONS 0
#define KORRABIN_ROW_KERNEL
#endif
#define KORRABIN_ROW_LOOP [[gnu::always_inline]] inline

// How a row of bytes combines with the destination: d = op((s & And) ^ Xor, d) in the bits of Change.
// And and Xor map monochrome source bits (each 0 or all ones); colour rows pass as they are.
struct TCombine {
    TOp Op = TOp::Copy;
    std::uint64_t Change = ~0ull;
    std::uint64_t And = ~0ull, Xor = 0;
};

// c by value: its words stay in registers, where a reference would be read again after every store.
template <TOp Op, bool Full>
KORRABIN_ROW_LOOP void CombineLoop(std::uint8_t* d, const std::uint8_t* s, std::size_t n, const TCombine c) {
    if (Full && Op == TOp::Copy && c.And == ~0ull && c.Xor == 0) {
        std::memcpy(d, s, n);
        return;
    }
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t sv, dv = 0;
        std::memcpy(&sv, s + k, 8);
        // A copy or an inversion over whole pixels never reads the destination.
        if constexpr (!Full || Op == TOp::And || Op == TOp::Paint) std::memcpy(&dv, d + k, 8);
        std::uint64_t r = Apply<Op>((sv & c.And) ^ c.Xor, dv);
        if constexpr (!Full) r = (r & c.Change) | (dv & ~c.Change);
        std::memcpy(d + k, &r, 8);
    }
    for (; k < n; ++k) {
        const auto m = std::uint8_t(c.Change >> (8 * (k & 7)));
        const auto sv = std::uint8_t((s[k] & c.And) ^ c.Xor);
        d[k] = std::uint8_t((Apply<Op, std::uint32_t>(sv, d[k]) & m) | (d[k] & ~m));
    }
}

// One row: n bytes of source pixels (in the destination's layout) combined into the destination. The
// operations act bit by bit, so a 64-bit word at a time gives each pixel's result.
KORRABIN_ROW_KERNEL void CombineRow(std::uint8_t* d, const std::uint8_t* s, std::size_t n, const TCombine& c) {
    const bool full = c.Change == ~0ull;
    WithOp(c.Op, [&](auto op) __attribute__((always_inline)) {
        full ? CombineLoop<op, true>(d, s, n, c) : CombineLoop<op, false>(d, s, n, c);
    });
}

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

// A monochrome row combined into destination pixels: each whole source byte's eight pixels at once,
// straight from the expansion into the destination.
template <int DB, TOp Op, bool Full>
KORRABIN_ROW_LOOP void ExpandLoop(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion<DB>& x,
                                  const TCombine& c) {
    auto one = [&](int i) {
        const int p = sx + i;
        const std::uint32_t v = (srow[p >> 3] >> (7 - (p & 7))) & 1 ? x.V1 : x.V0;
        std::uint8_t pixel[4];
        std::memcpy(pixel, &v, 4);
        CombineLoop<Op, Full>(d + std::size_t(i) * DB, pixel, DB, c);
    };
    int i = 0;
    for (; i < w && (sx + i) & 7; ++i) one(i);
    if constexpr (DB == 3) {
        // Whole bytes a stretch at a time: expanded into a small buffer (a copy per byte from the table),
        // then combined in one pass of whole words.
        constexpr int Stretch = 64;  // source bytes
        std::uint8_t buffer[Stretch * 8 * DB];
        while (i + 8 <= w) {
            const int bytes = std::min((w - i) / 8, Stretch);
            const std::uint8_t* from = srow + ((sx + i) >> 3);
            for (int k = 0; k < bytes; ++k) std::memcpy(buffer + k * 8 * DB, x.Bytes[from[k]], 8 * DB);
            CombineLoop<Op, Full>(d + std::size_t(i) * DB, buffer, std::size_t(bytes) * 8 * DB, c);
            i += bytes * 8;
        }
    } else {
        // 16- and 32-bit pixels: the eight pixels of a byte are the lanes of one vector, each picked by
        // testing its bit, then combined with the destination's eight pixels. The inversion and the
        // bits to keep are folded into the two values a lane is picked from: for AND the kept bits are
        // 1 in both, for OR and the copies 0, so one operation with the destination finishes a pixel.
        using TLane = std::conditional_t<DB == 2, std::uint16_t, std::uint32_t>;
        using TVector [[gnu::vector_size(8 * DB)]] = TLane;
        const TVector select = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
        const auto change = TLane(c.Change);
        auto v0 = TLane(Op == TOp::Not ? ~x.V0 : x.V0);
        v0 = TLane(Op == TOp::And ? v0 | ~change : v0 & change);
        const TVector low = TVector{} + v0, diff = TVector{} + TLane((x.V0 ^ x.V1) & change),
                      keep = TVector{} + TLane(~change);
        for (; i + 8 <= w; i += 8) {
            const TVector bit = (TVector{} + TLane(srow[(sx + i) >> 3])) & select;
            const TVector sv = ((TVector)(bit != 0) & diff) ^ low;
            std::uint8_t* at = d + std::size_t(i) * DB;
            TVector r = sv;
            if constexpr (!Full || Op == TOp::And || Op == TOp::Paint) {
                TVector dv;
                std::memcpy(&dv, at, sizeof dv);
                if constexpr (Op == TOp::And) r = sv & dv;
                if constexpr (Op == TOp::Paint) r = sv | dv;
                if constexpr (Op == TOp::Copy || Op == TOp::Not) r = sv | (dv & keep);
            }
            std::memcpy(at, &r, sizeof r);
        }
    }
    for (; i < w; ++i) one(i);
}
template <int DB>
KORRABIN_ROW_KERNEL void ExpandRow(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion<DB>& x,
                                   const TCombine& c) {
    const bool full = c.Change == ~0ull;
    WithOp(c.Op, [&](auto op) __attribute__((always_inline)) {
        full ? ExpandLoop<DB, op, true>(d, srow, sx, w, x, c) : ExpandLoop<DB, op, false>(d, srow, sx, w, x, c);
    });
}

// Colour pixels into the destination's layout. t has room for one byte past the row, so that a 3-byte
// pixel goes out as one 4-byte store.
template <int SB, int DB, class Convert>
KORRABIN_ROW_LOOP void ConvertRow(std::uint8_t* t, const std::uint8_t* s, int w, const Convert& convert) {
    for (int i = 0; i < w; ++i) {
        const std::uint32_t v = convert(Load<SB>(s + std::size_t(i) * SB));
        std::memcpy(t + std::size_t(i) * DB, &v, DB == 2 ? 2 : 4);
    }
}

// A packed format's values converted into another's through their colours.
struct TThroughColor {
    const TPackedCodec& From;
    const TPackedCodec& To;
    std::uint32_t operator()(std::uint32_t v) const { return To.Encode(From.Decode(v)); }
};

// 24-bit pixels widened to 32 (the top byte 0: it is not colour where they go) and combined into the
// destination. Through a small buffer a stretch at a time: the widening vectorises where it writes
// memory that never overlaps the source.
KORRABIN_ROW_LOOP void WidenStretches(std::uint8_t* d, const std::uint8_t* s, int from, int w, const TCombine& c) {
    constexpr int Stretch = 256;
    std::uint8_t buffer[Stretch * 4];
    for (int i = from; i < w; i += Stretch) {
        const int n = std::min(w - i, Stretch);
        ConvertRow<3, 4>(buffer, s + std::size_t(i) * 3, n, [](std::uint32_t v) { return v; });
        CombineRow(d + std::size_t(i) * 4, buffer, std::size_t(n) * 4, c);
    }
}
#if KORRABIN_X86_VERSIONS
// Four pixels from each of two 16-byte loads, spread to 32 bits with 0 above: eight pixels of 32 bits.
// The second load ends at byte 3 i + 28, inside the row's 3 w while i + 10 <= w.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Widened(const std::uint8_t* s, int i) {
    const __m256i pick = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                          -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const std::uint8_t* p = s + std::size_t(i) * 3;
    return _mm256_shuffle_epi8(
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12), reinterpret_cast<const __m128i*>(p)), pick);
}
// With AVX2, eight pixels widened and combined straight into the destination; returns how many went.
template <TOp Op>
[[gnu::target("avx2")]] int WidenAvx2(std::uint8_t* d, const std::uint8_t* s, int w, std::uint64_t changeBits) {
    const __m256i change = _mm256_set1_epi64x(static_cast<long long>(changeBits));
    int i = 0;
    for (; i + 10 <= w; i += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(d + std::size_t(i) * 4);
        const __m256i sv = Widened(s, i), dv = _mm256_loadu_si256(at);
        __m256i r = sv;
        if constexpr (Op == TOp::Not) r = _mm256_xor_si256(sv, _mm256_set1_epi32(-1));
        if constexpr (Op == TOp::And) r = _mm256_and_si256(sv, dv);
        if constexpr (Op == TOp::Paint) r = _mm256_or_si256(sv, dv);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_and_si256(r, change), _mm256_andnot_si256(change, dv)));
    }
    return i;
}
[[gnu::target("avx2")]] void WidenRow(std::uint8_t* d, const std::uint8_t* s, int w, const TCombine& c) {
    int done = 0;
    WithOp(c.Op, [&](auto op) __attribute__((always_inline)) { done = WidenAvx2<op>(d, s, w, c.Change); });
    WidenStretches(d, s, done, w, c);
}
[[gnu::target("default")]]
#endif
void WidenRow(std::uint8_t* d, const std::uint8_t* s, int w, const TCombine& c) {
    WidenStretches(d, s, 0, w, c);
}

// 32-bit pixels cut to 24, written byte by byte into the scratch row, which never overlaps the source,
// so that the loop vectorises.
KORRABIN_ROW_KERNEL void NarrowRow(std::uint8_t* __restrict t, const std::uint8_t* __restrict s, int w) {
    for (int i = 0; i < w; ++i)
        for (int k = 0; k < 3; ++k) t[std::size_t(i) * 3 + k] = s[std::size_t(i) * 4 + k];
}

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

// Into a monochrome row a destination byte at a time; whole bytes in the middle need no masking, and
// when the source bytes line up with them they go through the word-wide row combination.
template <TOp Op>
void MonoRow(std::uint8_t* drow, int dx, int w, const TMonoBits& bits) {
    auto part = [&](int i, int n) {
        const int p = dx + i, bit = p & 7;
        const auto mask = std::uint8_t((0xFF >> bit) & (0xFF << (8 - bit - n)));
        const auto s = std::uint8_t(bits(i, n) >> bit);
        std::uint8_t& d = drow[p >> 3];
        const auto r = std::uint8_t(Apply<Op, std::uint32_t>(s, d));
        d = std::uint8_t((r & mask) | (d & ~mask));
    };
    int i = 0;
    if (dx & 7) {
        i = std::min(8 - (dx & 7), w);
        part(0, i);
    }
    const int whole = (w - i) / 8;
    if (const std::uint8_t* aligned = whole > 0 ? bits.Aligned(i) : nullptr) {
        const TCombine c{Op, ~0ull, bits.And * 0x0101010101010101ull, bits.Xor * 0x0101010101010101ull};
        CombineRow(drow + ((dx + i) >> 3), aligned, std::size_t(whole), c);
        i += whole * 8;
    }
    for (; i + 8 <= w; i += 8) {
        std::uint8_t& d = drow[(dx + i) >> 3];
        d = std::uint8_t(Apply<Op, std::uint32_t>(bits(i, 8), d));
    }
    if (i < w) part(i, w - i);
}

// A colour row as monochrome bits, from bit 7 of bits[0] on: 1 where the pixel's colour bits equal the
// key's. The compares go into a row of bytes first (a loop the compiler vectorises), then eight bytes
// become the bits of a byte with one multiplication.
template <int SB>
KORRABIN_ROW_LOOP void MatchLoop(std::uint8_t* __restrict bits, std::uint8_t* __restrict match,
                                 const std::uint8_t* __restrict s, int w, std::uint32_t colorBits, std::uint32_t key) {
    if (SB == 3 && colorBits == 0xFFFFFF) {
        // Byte by byte, which vectorises where a 3-byte load does not.
        const auto k0 = std::uint8_t(key), k1 = std::uint8_t(key >> 8), k2 = std::uint8_t(key >> 16);
        for (int i = 0; i < w; ++i) {
            const std::uint8_t* p = s + std::size_t(i) * 3;
            match[i] = std::uint8_t((p[0] == k0) & (p[1] == k1) & (p[2] == k2));
        }
    } else {
        for (int i = 0; i < w; ++i) match[i] = std::uint8_t((Load<SB>(s + std::size_t(i) * SB) & colorBits) == key);
    }
    for (int i = 0; i < w; i += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, match + i, 8);
        bits[i >> 3] = std::uint8_t((bytes * 0x8040201008040201ull) >> 56);
    }
}
// match has room for w rounded up to 8 bytes; the bytes past w stay 0.
KORRABIN_ROW_LOOP void MatchAny(std::uint8_t* bits, std::uint8_t* match, const std::uint8_t* s, int w, int sb,
                                std::uint32_t colorBits, std::uint32_t key) {
    switch (sb) {
        case 2:
            return MatchLoop<2>(bits, match, s, w, colorBits, key);
        case 3:
            return MatchLoop<3>(bits, match, s, w, colorBits, key);
        default:
            return MatchLoop<4>(bits, match, s, w, colorBits, key);
    }
}
#if KORRABIN_X86_VERSIONS
// With AVX2, eight 24- or 32-bit pixels are compared at once and their results taken as eight bits by
// one instruction (pixel 0 in bit 0, so a table turns the byte round to put it in bit 7).
constexpr std::array<std::uint8_t, 256> Reversed = [] {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k)
            if (b >> k & 1) table[std::size_t(b)] = std::uint8_t(table[std::size_t(b)] | 0x80 >> k);
    return table;
}();
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint8_t Matches(__m256i pixels, __m256i mask, __m256i wanted) {
    const __m256i equal = _mm256_cmpeq_epi32(_mm256_and_si256(pixels, mask), wanted);
    return Reversed[std::size_t(_mm256_movemask_ps(_mm256_castsi256_ps(equal)))];
}
[[gnu::target("avx2")]] void MatchRow(std::uint8_t* bits, std::uint8_t* match, const std::uint8_t* s, int w, int sb,
                                      std::uint32_t colorBits, std::uint32_t key) {
    const __m256i mask = _mm256_set1_epi32(int(colorBits)), wanted = _mm256_set1_epi32(int(key));
    int i = 0;
    if (sb == 4) {
        for (; i + 8 <= w; i += 8) {
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + std::size_t(i) * 4));
            bits[i >> 3] = Matches(pixels, mask, wanted);
        }
    } else if (sb == 3) {
        for (; i + 10 <= w; i += 8) bits[i >> 3] = Matches(Widened(s, i), mask, wanted);
    }
    MatchAny(bits + (i >> 3), match, s + std::size_t(i) * std::size_t(sb), w - i, sb, colorBits, key);
}
[[gnu::target("default")]]
#endif
void MatchRow(std::uint8_t* bits, std::uint8_t* match, const std::uint8_t* s, int w, int sb, std::uint32_t colorBits,
              std::uint32_t key) {
    MatchAny(bits, match, s, w, sb, colorBits, key);
}

bool DefaultRgb(const TPixelFormat& f) {
    return f.BitCount == 24 ||
           (f.BitCount == 32 && f.Masks[0] == 0xFF0000 && f.Masks[1] == 0xFF00 && f.Masks[2] == 0xFF);
}

// Values of the source mean the same colours in the destination, bit for bit.
bool SameValues(const TPixelFormat& from, const TPixelFormat& to) {
    if (DefaultRgb(from) && DefaultRgb(to)) return true;
    return from.BitCount == to.BitCount && std::equal(std::begin(from.Masks), std::end(from.Masks), to.Masks) &&
           TPackedCodec(from).Lossless();
}

bool Packed(const TPixelFormat& f) { return f.BitCount == 16 || f.BitCount == 24 || f.BitCount == 32; }

}  // namespace

bool BlitRows(const TBlitSide& dst, const TBlitSide& src, const TBlitBlock& b, std::uint32_t rop) {
    TBitmapImage& to = *dst.Pixels;
    const TBitmapImage& from = *src.Pixels;
    const TPixelFormat df = to.Format(), sf = from.Format();
    if (!(df.Mono() || Packed(df)) || !(sf.Mono() || Packed(sf))) return false;
    if (b.W <= 0 || b.H <= 0) return true;
    const TColor key = src.Holder->Format().Held(src.BkColor);

    WithOp(OpOf(rop), [&](auto op) {
        constexpr TOp Op = decltype(op)::value;
        if (df.Mono() && sf.Mono()) {
            // A 0 pixel is black and a 1 white: each becomes 1 where it is the key.
            const bool zero = key == clBlack, one = key == clWhite;
            const auto and_ = std::uint8_t(zero != one ? 0xFF : 0), xor_ = std::uint8_t(zero ? 0xFF : 0);
            for (int j = 0; j < b.H; ++j)
                MonoRow<Op>(to.ScanLine(b.Y + j), b.X, b.W, TMonoBits{from.ScanLine(b.SY + j), b.SX, and_, xor_});
        } else if (df.Mono()) {
            // A key the source cannot hold matches nothing.
            const std::uint32_t colorBits = sf.ColorBits(), keyValue = sf.ColorToValue(key);
            const bool held = sf.ValueToColor(keyValue) == key;
            std::vector<std::uint8_t> bits(std::size_t(b.W + 7) / 8), match(bits.size() * 8);
            const int sb = sf.BitCount / 8;
            for (int j = 0; j < b.H; ++j) {
                MatchRow(bits.data(), match.data(), from.ScanLine(b.SY + j) + std::size_t(b.SX) * std::size_t(sb), b.W,
                         sb, held ? colorBits : 0, held ? keyValue & colorBits : 1);
                MonoRow<Op>(to.ScanLine(b.Y + j), b.X, b.W, TMonoBits{bits.data(), 0});
            }
        } else {
            const TCombine combine{Op, ChangeMask(df)};
            const int db = df.BitCount / 8, sb = sf.BitCount / 8;
            const std::size_t bytes = std::size_t(b.W) * std::size_t(db);
            auto target = [&](int j) { return to.ScanLine(b.Y + j) + std::size_t(b.X) * std::size_t(db); };
            auto source = [&](int j) { return from.ScanLine(b.SY + j) + std::size_t(b.SX) * std::size_t(sb); };
            if (sf.Mono()) {
                const std::uint32_t v0 = df.ColorToValue(dst.TextColor), v1 = df.ColorToValue(dst.BkColor);
                WithBytes(df.BitCount, [&](auto bytesPerPixel) {
                    const auto expansion = std::make_unique<TExpansion<decltype(bytesPerPixel)::value>>(v0, v1);
                    for (int j = 0; j < b.H; ++j)
                        ExpandRow(target(j), from.ScanLine(b.SY + j), b.SX, b.W, *expansion, combine);
                });
                return;
            }
            const bool same = SameValues(sf, df);
            if (same && sb == db) {
                for (int j = 0; j < b.H; ++j) CombineRow(target(j), source(j), bytes, combine);
                return;
            }
            if (same && sb == 3) {
                for (int j = 0; j < b.H; ++j) WidenRow(target(j), source(j), b.W, combine);
                return;
            }
            // Each other source row goes into the destination's layout in a row of scratch first.
            std::vector<std::uint8_t> scratch(bytes + 1);
            std::uint8_t* t = scratch.data();
            auto rows = [&](auto&& convert) {
                for (int j = 0; j < b.H; ++j) {
                    convert(j);
                    CombineRow(target(j), t, bytes, combine);
                }
            };
            if (same) {
                rows([&](int j) { NarrowRow(t, source(j), b.W); });
            } else {
                const TPackedCodec fromCodec(sf), toCodec(df);
                const TThroughColor through{fromCodec, toCodec};
                WithBytes(sf.BitCount, [&](auto s) {
                    WithBytes(df.BitCount, [&](auto d) {
                        rows([&](int j) {
                            ConvertRow<decltype(s)::value, decltype(d)::value>(t, source(j), b.W, through);
                        });
                    });
                });
            }
        }
    });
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
                result = Combine(rop, s == key ? 1 : 0, d) & 1;
            } else {
                const TColor color = sf.Mono() ? (s == clWhite ? dst.BkColor : dst.TextColor) : s;
                if (tableDst)
                    result = df.ColorToValue(Combine(rop, color, df.ValueToColor(d)) & 0xFFFFFF);
                else
                    result = (Combine(rop, df.ColorToValue(color), d) & used) | (d & ~used);
            }
            to.SetPixelValue(b.X + i, b.Y + j, result);
        }
    }
}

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

namespace {

std::uint32_t IndexAt(const std::uint8_t* row, int x, int bitCount) {
    switch (bitCount) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF;
        default:
            return row[x];
    }
}

}  // namespace

void ExpandToFullColor(const TBitmapImage& indexed, TBitmapImage& full, int top, int bottom) {
    const TPixelFormat format = indexed.Format();
    std::uint32_t palette[256];
    for (std::uint32_t i = 0; i < 256; ++i) {
        const TColor c = format.ValueToColor(i);
        palette[i] = std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* in = indexed.ScanLine(y);
        std::uint8_t* out = full.ScanLine(y);
        for (int x = 0; x < indexed.Width; ++x)
            Store<4>(out + 4 * std::size_t(x), palette[IndexAt(in, x, indexed.BitCount)]);
    }
}

void StoreToTable(const TBitmapImage& full, TBitmapImage& indexed, const TPixelBuffer& base, int top, int bottom) {
    const TPixelFormat format = indexed.Format();
    TNearestEntry nearest(format);
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* in = full.ScanLine(y);
        const std::uint8_t* was = base.data() + indexed.RowOffset(y);
        for (int x = 0; x < indexed.Width; ++x) {
            const std::uint32_t v = Load<4>(in + 4 * std::size_t(x));
            const TColor color = RGB(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
            const std::uint32_t before = IndexAt(was, x, indexed.BitCount);
            indexed.SetPixelValue(x, y, format.ValueToColor(before) == color ? before : nearest(color));
        }
    }
}
