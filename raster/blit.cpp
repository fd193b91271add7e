#include "blit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>
#include <type_traits>

#include "gdi.h"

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

template <TOp Op>
constexpr std::uint32_t Apply(std::uint32_t s, std::uint32_t d) {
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

// Runs f with the operation as a compile-time constant, so the loops carry no switch.
template <class F>
void WithOp(std::uint32_t rop, F&& f) {
    switch (OpOf(rop)) {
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

// Colour conversions from one packed format into another.
struct TSameValue {
    std::uint32_t operator()(std::uint32_t v) const { return v; }
};
struct TThroughColor {
    const TPackedCodec& From;
    const TPackedCodec& To;
    std::uint32_t operator()(std::uint32_t v) const { return To.Encode(From.Decode(v)); }
};

// Puts one converted source value into a destination pixel. A 16- or 32-bit destination keeps its bits
// outside `used`; a 24-bit one has none, so a copy or an inversion there never reads it.
template <int DB, TOp Op>
void Put(std::uint8_t* d, std::uint32_t sv, std::uint32_t used) {
    constexpr bool keep = DB != 3;
    if constexpr (keep || Op == TOp::And || Op == TOp::Paint) {
        const std::uint32_t dv = Load<DB>(d);
        std::uint32_t r = Apply<Op>(sv, dv);
        if constexpr (keep) r = (r & used) | (dv & ~used);
        Store<DB>(d, r);
    } else {
        Store<DB>(d, Apply<Op>(sv, 0));
    }
}

// Colour into colour: one row.
template <int SB, int DB, TOp Op, class Convert>
void ColorRow(std::uint8_t* d, const std::uint8_t* s, int w, const Convert& convert, std::uint32_t used) {
    if constexpr (SB == 3 && DB == 3 && Op == TOp::Copy && std::is_same_v<Convert, TSameValue>) {
        std::memcpy(d, s, std::size_t(w) * 3);
        return;
    }
    for (int i = 0; i < w; ++i, d += DB, s += SB) Put<DB, Op>(d, convert(Load<SB>(s)), used);
}

// The values of eight monochrome pixels for each byte value: 1 takes v1 and 0 takes v0.
struct TExpansion {
    std::uint32_t Values[256][8];
    TExpansion(std::uint32_t v0, std::uint32_t v1) {
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k) Values[b][k] = (b >> (7 - k)) & 1 ? v1 : v0;
    }
};

// Monochrome into colour: one row. Whole source bytes go eight pixels at a time through the expansion.
template <int DB, TOp Op>
void MonoToColorRow(std::uint8_t* d, const std::uint8_t* srow, int sx, int w, const TExpansion& x, std::uint32_t used) {
    auto one = [&](int i) {
        const int p = sx + i;
        Put<DB, Op>(d + std::size_t(i) * DB, x.Values[(srow[p >> 3] >> (7 - (p & 7))) & 1][7], used);
    };
    int i = 0;
    for (; i < w && (sx + i) & 7; ++i) one(i);
    for (; i + 8 <= w; i += 8) {
        const std::uint32_t* values = x.Values[srow[(sx + i) >> 3]];
        std::uint8_t* at = d + std::size_t(i) * DB;
        for (int k = 0; k < 8; ++k) Put<DB, Op>(at + k * DB, values[k], used);
    }
    for (; i < w; ++i) one(i);
}

// Into a monochrome row a destination byte at a time: bits(i, n) gives the n source bits of pixels
// i .. i+n-1 from bit 7 down. Whole bytes in the middle need no masking.
template <TOp Op, class Bits>
void MonoRow(std::uint8_t* drow, int dx, int w, const Bits& bits) {
    auto part = [&](int i, int n) {
        const int p = dx + i, bit = p & 7;
        const auto mask = std::uint8_t((0xFF >> bit) & (0xFF << (8 - bit - n)));
        const auto s = std::uint8_t(bits(i, n) >> bit);
        std::uint8_t& d = drow[p >> 3];
        const auto r = std::uint8_t(Apply<Op>(s, d));
        d = std::uint8_t((r & mask) | (d & ~mask));
    };
    int i = 0;
    if (dx & 7) {
        i = std::min(8 - (dx & 7), w);
        part(0, i);
    }
    for (; i + 8 <= w; i += 8) {
        std::uint8_t& d = drow[(dx + i) >> 3];
        d = std::uint8_t(Apply<Op>(bits(i, 8), d));
    }
    if (i < w) part(i, w - i);
}

// Source bits of a monochrome row, mapped: a 0 bit gives m0 and a 1 bit m1 (each 0x00 or 0xFF).
struct TMonoBits {
    const std::uint8_t* Row;
    int SX;
    std::uint8_t M0, M1;
    std::uint32_t operator()(int i, int n) const {
        const int q = SX + i;
        std::uint32_t window = std::uint32_t(Row[q >> 3]) << 8;
        if ((q & 7) + n > 8) window |= Row[(q >> 3) + 1];
        const auto s = std::uint8_t((window << (q & 7)) >> 8);
        return std::uint8_t((s & M1) | (~s & M0));
    }
};

// Source bits of a colour row, from a row of match bytes (1 where the pixel's colour is the key's): eight
// bytes become the eight bits of a mask byte with one multiplication.
struct TMatchBits {
    const std::uint8_t* Match;
    std::uint32_t operator()(int i, int n) const {
        if (n == 8) {
            std::uint64_t bytes;
            std::memcpy(&bytes, Match + i, 8);
            return std::uint32_t((bytes * 0x8040201008040201ull) >> 56);
        }
        std::uint32_t b = 0;
        for (int k = 0; k < n; ++k) b |= std::uint32_t(Match[i + k]) << (7 - k);
        return b;
    }
};

// 1 for each pixel of a colour row whose colour bits equal the key's.
template <int SB>
void MatchRow(std::uint8_t* match, const std::uint8_t* s, int w, std::uint32_t colorBits, std::uint32_t key) {
    for (int i = 0; i < w; ++i) match[i] = std::uint8_t((Load<SB>(s + std::size_t(i) * SB) & colorBits) == key);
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

    WithOp(rop, [&](auto op) {
        constexpr TOp Op = decltype(op)::value;
        if (df.Mono() && sf.Mono()) {
            const auto m0 = std::uint8_t(key == clBlack ? 0xFF : 0), m1 = std::uint8_t(key == clWhite ? 0xFF : 0);
            for (int j = 0; j < b.H; ++j)
                MonoRow<Op>(to.ScanLine(b.Y + j), b.X, b.W, TMonoBits{from.ScanLine(b.SY + j), b.SX, m0, m1});
        } else if (df.Mono()) {
            // A key the source cannot hold matches nothing.
            const std::uint32_t colorBits = sf.ColorBits(), keyValue = sf.ColorToValue(key);
            const bool held = sf.ValueToColor(keyValue) == key;
            std::vector<std::uint8_t> match(std::size_t(b.W));
            WithBytes(sf.BitCount, [&](auto sb) {
                constexpr int SB = decltype(sb)::value;
                for (int j = 0; j < b.H; ++j) {
                    MatchRow<SB>(match.data(), from.ScanLine(b.SY + j) + std::size_t(b.SX) * SB, b.W,
                                 held ? colorBits : 0, held ? keyValue & colorBits : 1);
                    MonoRow<Op>(to.ScanLine(b.Y + j), b.X, b.W, TMatchBits{match.data()});
                }
            });
        } else {
            const std::uint32_t used = df.UsedBits();
            WithBytes(df.BitCount, [&](auto db) {
                constexpr int DB = decltype(db)::value;
                auto rows = [&](auto&& row) {
                    for (int j = 0; j < b.H; ++j) row(to.ScanLine(b.Y + j) + std::size_t(b.X) * DB, b.SY + j);
                };
                if (sf.Mono()) {
                    const auto expansion =
                        std::make_unique<TExpansion>(df.ColorToValue(dst.TextColor), df.ColorToValue(dst.BkColor));
                    rows([&](std::uint8_t* d, int sy) {
                        MonoToColorRow<DB, Op>(d, from.ScanLine(sy), b.SX, b.W, *expansion, used);
                    });
                    return;
                }
                WithBytes(sf.BitCount, [&](auto sb) {
                    constexpr int SB = decltype(sb)::value;
                    auto source = [&](int sy) { return from.ScanLine(sy) + std::size_t(b.SX) * SB; };
                    if (SameValues(sf, df)) {
                        rows([&](std::uint8_t* d, int sy) {
                            ColorRow<SB, DB, Op>(d, source(sy), b.W, TSameValue{}, used);
                        });
                    } else {
                        const TPackedCodec fromCodec(sf), toCodec(df);
                        const TThroughColor convert{fromCodec, toCodec};
                        rows([&](std::uint8_t* d, int sy) { ColorRow<SB, DB, Op>(d, source(sy), b.W, convert, used); });
                    }
                });
            });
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
    const std::size_t stride = indexed.Stride();
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* in = full.ScanLine(y);
        const std::uint8_t* was = base.data() + std::size_t(y) * stride;
        for (int x = 0; x < indexed.Width; ++x) {
            const std::uint32_t v = Load<4>(in + 4 * std::size_t(x));
            const TColor color = RGB(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
            const std::uint32_t before = IndexAt(was, x, indexed.BitCount);
            indexed.SetPixelValue(x, y, format.ValueToColor(before) == color ? before : nearest(color));
        }
    }
}
