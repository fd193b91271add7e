#include "pngfilter.h"

#include <algorithm>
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
