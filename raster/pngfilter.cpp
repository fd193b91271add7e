#include "pngfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t Bpp = 3;  // the distance the filters look back: one RGB pixel

// A filtered byte as the signed difference it stands for, without its sign. Branch-free, so the sums
// vectorise.
inline unsigned Magnitude(std::uint8_t v) {
    const int s = std::int8_t(v), m = s >> 31;
    return unsigned((s ^ m) - m);
}

// 32-bit sums vectorise best; a block of 2^24 bytes cannot overflow one.
std::uint64_t SumOf(const std::uint8_t* __restrict bytes, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at < n;) {
        const std::size_t end = at + std::min<std::size_t>(n - at, std::size_t(1) << 24);
        std::uint32_t part = 0;
        for (std::size_t i = at; i < end; ++i) part += Magnitude(bytes[i]);
        sum += part;
        at = end;
    }
    return sum;
}

// Each filter in a loop of its own, with no branches in the Paeth one: the compiler vectorises all four.
void Sub(const std::uint8_t* __restrict row, std::size_t n, std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < Bpp; ++i) out[i] = row[i];
    for (std::size_t i = Bpp; i < n; ++i) out[i] = std::uint8_t(row[i] - row[i - Bpp]);
}

void Up(const std::uint8_t* __restrict row, const std::uint8_t* __restrict prev, std::size_t n,
        std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(row[i] - prev[i]);
}

void Average(const std::uint8_t* __restrict row, const std::uint8_t* __restrict prev, std::size_t n,
             std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < Bpp; ++i) out[i] = std::uint8_t(row[i] - (prev[i] >> 1));
    for (std::size_t i = Bpp; i < n; ++i) out[i] = std::uint8_t(row[i] - ((row[i - Bpp] + prev[i]) >> 1));
}

void Paeth(const std::uint8_t* __restrict row, const std::uint8_t* __restrict prev, std::size_t n,
           std::uint8_t* __restrict out) {
    // Left of the first pixel a and c are 0: the predictor is b.
    for (std::size_t i = 0; i < Bpp; ++i) out[i] = std::uint8_t(row[i] - prev[i]);
    for (std::size_t i = Bpp; i < n; ++i) {
        const std::int16_t a = row[i - Bpp], b = prev[i], c = prev[i - Bpp];
        // The distances of a + b - c from a, b and c; masks in place of branches.
        std::int16_t pa = std::int16_t(b - c), pb = std::int16_t(a - c);
        std::int16_t pc = std::int16_t(pa + pb);
        pa = std::int16_t((pa ^ (pa >> 15)) - (pa >> 15));
        pb = std::int16_t((pb ^ (pb >> 15)) - (pb >> 15));
        pc = std::int16_t((pc ^ (pc >> 15)) - (pc >> 15));
        const auto takeA = std::int16_t(-((pa <= pb) & (pa <= pc)));
        const auto takeB = std::int16_t(-(pb <= pc));
        const auto bOrC = std::int16_t((b & takeB) | (c & ~takeB));
        const auto predictor = std::int16_t((a & takeA) | (bOrC & ~takeA));
        out[i] = std::uint8_t(row[i] - predictor);
    }
}

}  // namespace

TRgbRowFilter::TRgbRowFilter(std::size_t rowBytes) : FBytes(rowBytes), FZeros(rowBytes, 0), FScratch(4 * rowBytes) {}

void TRgbRowFilter::Filter(const std::uint8_t* row, const std::uint8_t* prev, std::uint8_t* out) {
    const std::size_t n = FBytes;
    if (!prev) prev = FZeros.data();
    std::uint8_t* const filtered[4] = {FScratch.data(), FScratch.data() + n, FScratch.data() + 2 * n,
                                       FScratch.data() + 3 * n};
    Sub(row, n, filtered[0]);
    Up(row, prev, n, filtered[1]);
    Average(row, prev, n, filtered[2]);
    Paeth(row, prev, n, filtered[3]);
    int best = 0;
    std::uint64_t least = SumOf(row, n);
    for (int k = 1; k <= 4; ++k) {
        const std::uint64_t sum = SumOf(filtered[k - 1], n);
        if (sum < least) least = sum, best = k;
    }
    out[0] = std::uint8_t(best);
    std::memcpy(out + 1, best == 0 ? row : filtered[best - 1], n);
}

namespace {

// The reader's side: a pixel of 3 or 4 bytes at a time in the lanes of one vector, so that its channels are
// worked on together; the pixels themselves follow one another (each needs the one before it).
using TLanes [[gnu::vector_size(8)]] = std::int16_t;
using TQuad [[gnu::vector_size(4)]] = std::uint8_t;

// Four bytes read (the row has room past its end), the lanes a pixel does not have are never stored.
inline TLanes LoadPixel(const std::uint8_t* p) {
    TQuad q;
    std::memcpy(&q, p, 4);
    return __builtin_convertvector(q, TLanes);
}
template <std::size_t Bpp>
inline void StorePixel(std::uint8_t* p, TLanes v) {
    const TQuad q = __builtin_convertvector(v, TQuad);
    std::memcpy(p, &q, Bpp);
}
inline TLanes Abs(TLanes v) {
    const TLanes sign = v >> 15;
    return (v ^ sign) - sign;
}

template <std::size_t Bpp>
void UnfilterPixels(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
    const TLanes low = {0xFF, 0xFF, 0xFF, 0xFF};
    TLanes a = {}, c = {};  // left of the first pixel: zeros
    for (std::size_t i = 0; i + Bpp <= n; i += Bpp) {
        const TLanes x = LoadPixel(row + i);
        TLanes r;
        if (filter == 1) {
            r = x + a;
        } else if (filter == 3) {
            r = x + ((a + LoadPixel(prev + i)) >> 1);
        } else {
            const TLanes b = LoadPixel(prev + i);
            const TLanes pa = Abs(b - c), pb = Abs(a - c), pc = Abs(b - c + a - c);
            const TLanes takeA = (pa <= pb) & (pa <= pc), takeB = pb <= pc;
            const TLanes predictor = (a & takeA) | (((b & takeB) | (c & ~takeB)) & ~takeA);
            r = x + predictor;
            c = b;
        }
        a = r & low;
        StorePixel<Bpp>(row + i, a);
    }
}

}  // namespace

void UnfilterRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::size_t bpp) {
    if (!prev) {
        if (filter == 2) return;      // up: zeros
        if (filter == 4) filter = 1;  // Paeth of (a, 0, 0) is a: sub
        if (filter == 3) {
            for (std::size_t i = bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + (row[i - bpp] >> 1));
            return;
        }
    }
    if (filter == 2) {
        for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(row[i] + prev[i]);
        return;
    }
    if (filter < 1 || filter > 4) return;
    if (bpp == 3) return UnfilterPixels<3>(filter, row, prev, n);
    if (bpp == 4) return UnfilterPixels<4>(filter, row, prev, n);
    const std::size_t head = std::min(bpp, n);
    switch (filter) {
        case 1:
            for (std::size_t i = bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - bpp]);
            return;
        case 3:
            for (std::size_t i = 0; i < head; ++i) row[i] = std::uint8_t(row[i] + (prev[i] >> 1));
            for (std::size_t i = bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + ((row[i - bpp] + prev[i]) >> 1));
            return;
        default:
            for (std::size_t i = 0; i < head; ++i) row[i] = std::uint8_t(row[i] + prev[i]);
            for (std::size_t i = bpp; i < n; ++i) {
                const int a = row[i - bpp], b = prev[i], c = prev[i - bpp];
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                row[i] = std::uint8_t(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            return;
    }
}

void RgbToBgr(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::size_t pixels) {
    for (std::size_t x = 0; x < pixels; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
    }
}
