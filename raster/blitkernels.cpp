#include "blitkernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Pixel words are loaded and stored with memcpy in the host's order, which must be the file's.
static_assert(std::endian::native == std::endian::little);

namespace {

template <TOp Op, class T>
constexpr T Apply(T s, T d) {
    if constexpr (Op == TOp::Not) return ~s;
    if constexpr (Op == TOp::And) return s & d;
    if constexpr (Op == TOp::Paint) return s | d;
    (void)d;
    return s;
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

}  // namespace

// One row: n bytes of source pixels (in the destination's layout) combined into the destination. The
// operations act bit by bit, so a 64-bit word at a time gives each pixel's result.
KORRABIN_ROW_KERNEL void CombineRow(std::uint8_t* d, const std::uint8_t* s, std::size_t n, const TCombine& c) {
    const bool full = c.Change == ~0ull;
    WithOp(
        c.Op, [&](auto op) __attribute__((always_inline)) {
            full ? CombineLoop<op, true>(d, s, n, c) : CombineLoop<op, false>(d, s, n, c);
        });
}

namespace {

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
KORRABIN_ROW_LOOP void ExpandAny(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion<DB>& x,
                                 const TCombine& c) {
    const bool full = c.Change == ~0ull;
    WithOp(
        c.Op, [&](auto op) __attribute__((always_inline)) {
            full ? ExpandLoop<DB, op, true>(d, srow, sx, w, x, c) : ExpandLoop<DB, op, false>(d, srow, sx, w, x, c);
        });
}

// Colour pixels into the destination's layout. t has room for one byte past the row, so that a 3-byte
// pixel goes out as one 4-byte store.
template <int SB, int DB, class Convert>
KORRABIN_ROW_LOOP void ConvertLoop(std::uint8_t* t, const std::uint8_t* s, int w, const Convert& convert) {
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
        ConvertLoop<3, 4>(buffer, s + std::size_t(i) * 3, n, [](std::uint32_t v) { return v; });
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
#endif

// Into a monochrome row a destination byte at a time; whole bytes in the middle need no masking, and
// when the source bytes line up with them they go through the word-wide row combination.
template <TOp Op>
void MonoLoop(std::uint8_t* drow, int dx, int w, const TMonoBits& bits) {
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
#endif

// Versions picked by the processor are called from this file only: a caller elsewhere, seeing the plain
// declaration, would bind to the default one.
#if KORRABIN_X86_VERSIONS
[[gnu::target("avx2")]] void WidenVersions(std::uint8_t* d, const std::uint8_t* s, int w, const TCombine& c) {
    int done = 0;
    WithOp(
        c.Op, [&](auto op) __attribute__((always_inline)) { done = WidenAvx2<op>(d, s, w, c.Change); });
    WidenStretches(d, s, done, w, c);
}
[[gnu::target("default")]]
#endif
void WidenVersions(std::uint8_t* d, const std::uint8_t* s, int w, const TCombine& c) {
    WidenStretches(d, s, 0, w, c);
}

#if KORRABIN_X86_VERSIONS
[[gnu::target("avx2")]] void MatchVersions(std::uint8_t* bits, std::uint8_t* match, const std::uint8_t* s, int w,
                                           int sb, std::uint32_t colorBits, std::uint32_t key) {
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
void MatchVersions(std::uint8_t* bits, std::uint8_t* match, const std::uint8_t* s, int w, int sb, std::uint32_t colorBits,
              std::uint32_t key) {
    MatchAny(bits, match, s, w, sb, colorBits, key);
}

}  // namespace

// 32-bit pixels cut to 24, written byte by byte into the scratch row, which never overlaps the source,
// so that the loop vectorises.
KORRABIN_ROW_KERNEL void NarrowRow(std::uint8_t* __restrict t, const std::uint8_t* __restrict s, int w) {
    for (int i = 0; i < w; ++i)
        for (int k = 0; k < 3; ++k) t[std::size_t(i) * 3 + k] = s[std::size_t(i) * 4 + k];
}

KORRABIN_ROW_KERNEL void ExpandRow(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion<2>& x,
                                   const TCombine& c) {
    ExpandAny(d, srow, sx, w, x, c);
}
KORRABIN_ROW_KERNEL void ExpandRow(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion<3>& x,
                                   const TCombine& c) {
    ExpandAny(d, srow, sx, w, x, c);
}
KORRABIN_ROW_KERNEL void ExpandRow(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion<4>& x,
                                   const TCombine& c) {
    ExpandAny(d, srow, sx, w, x, c);
}

void ConvertRow(std::uint8_t* t, const std::uint8_t* s, int w, int sb, int db, const TPackedCodec& from,
                const TPackedCodec& to) {
    const TThroughColor through{from, to};
    WithBytes(8 * sb, [&](auto sbytes) {
        WithBytes(8 * db, [&](auto dbytes) {
            ConvertLoop<decltype(sbytes)::value, decltype(dbytes)::value>(t, s, w, through);
        });
    });
}

void MonoRow(TOp op, std::uint8_t* drow, int dx, int w, const TMonoBits& bits) {
    WithOp(op, [&](auto o) { MonoLoop<o>(drow, dx, w, bits); });
}

void WidenRow(std::uint8_t* d, const std::uint8_t* s, int w, const TCombine& c) { WidenVersions(d, s, w, c); }

void MatchRow(std::uint8_t* bits, std::uint8_t* match, const std::uint8_t* s, int w, int sb, std::uint32_t colorBits,
              std::uint32_t key) {
    MatchVersions(bits, match, s, w, sb, colorBits, key);
}
