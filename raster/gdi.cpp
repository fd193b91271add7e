#include "gdi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

#include "bitmap.h"

struct TDeviceContext {
    HBITMAP Bitmap = nullptr;
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;
};

namespace {

// A monochrome bitmap has no colour table: its pixels read as black (0) and white (1), and blits to and
// from colour bitmaps give them the contexts' colours. A 1-bit bitmap with a table is a colour bitmap.
bool IsMono(const TBitmapImage& image) { return image.BitCount == 1 && image.Colors.empty(); }

// Returns nullptr when the pixels would pass the limit or memory runs out: drawing calls report
// failure by their result, never by an exception.
std::unique_ptr<TBitmapImage> NewImage(int width, int height, int bitCount) {
    if (width < 0 || height < 0 ||
        std::uint64_t(TBitmapImage::StrideFor(width, bitCount)) * std::uint64_t(height) > MaxPixelBytes)
        return nullptr;
    try {
        auto image = std::make_unique<TBitmapImage>();
        image->Reset(width, height, bitCount);
        return image;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<TBitmapImage> NewMonoImage(int width, int height) {
    auto image = NewImage(width, height, 1);
    if (image) image->Colors.clear();
    return image;
}

// Everything handed out and not yet taken back, plus the stock bitmap every new context starts with.
struct TRegistry {
    std::unique_ptr<TBitmapImage> Stock = NewMonoImage(1, 1);
    std::unordered_map<HDC, std::unique_ptr<TDeviceContext>> Contexts;
    std::unordered_map<HBITMAP, std::unique_ptr<TBitmapImage>> Bitmaps;
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

bool IsLive(HDC dc) { return dc && Registry().Contexts.count(dc); }

HDC Holder(HBITMAP bitmap) {
    for (const auto& [dc, context] : Registry().Contexts)
        if (context->Bitmap == bitmap) return dc;
    return nullptr;
}

// A colour as the image's format holds it: the nearest table entry, or the colour cut to the channel
// widths and widened again. Comparisons with the image's pixels use this, never the colour as given.
TColor HeldColor(const TBitmapImage& image, TColor color) { return image.ValueToColor(image.ColorToValue(color)); }

// The part of a w x h blit that lies inside both bitmaps, as offsets into the block (empty: all 0).
struct TClip {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

TClip ClipBlock(const TBitmapImage& dst, int x, int y, int w, int h, const TBitmapImage& src, int sx, int sy) {
    // In 64 bits: a position near the end of the int range plus a width must not wrap.
    using std::int64_t;
    const int64_t left = std::max<int64_t>({0, -int64_t(x), -int64_t(sx)});
    const int64_t top = std::max<int64_t>({0, -int64_t(y), -int64_t(sy)});
    const int64_t right = std::min<int64_t>({w, dst.Width - int64_t(x), src.Width - int64_t(sx)});
    const int64_t bottom = std::min<int64_t>({h, dst.Height - int64_t(y), src.Height - int64_t(sy)});
    if (left >= right || top >= bottom) return {};
    return {int(left), int(top), int(right), int(bottom)};
}

// Runs pixel(...) over every pixel of the blit that lies inside both bitmaps, reading a
// snapshot when source and destination are the same bitmap so that overlapping blocks copy correctly.
template <class PixelFn>
void ForEachPixel(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, PixelFn pixel) {
    TBitmapImage& to = *dst->Bitmap;
    std::unique_ptr<TBitmapImage> snapshot;
    if (dst->Bitmap == src->Bitmap) snapshot = std::make_unique<TBitmapImage>(to);
    const TBitmapImage& from = snapshot ? *snapshot : *src->Bitmap;
    const TClip clip = ClipBlock(to, x, y, w, h, from, sx, sy);
    for (int j = clip.Top; j < clip.Bottom; ++j)
        for (int i = clip.Left; i < clip.Right; ++i) pixel(to, x + i, y + j, from, sx + i, sy + j);
}

// A source pixel's colour in the destination's terms.
struct TConversion {
    bool FromMono, ToMono;
    TColor SourceBk;  // the source context's background colour as the source holds it
    TColor DestText, DestBk;

    TConversion(const TDeviceContext& dst, const TDeviceContext& src)
        : FromMono(IsMono(*src.Bitmap)),
          ToMono(IsMono(*dst.Bitmap)),
          SourceBk(HeldColor(*src.Bitmap, src.BkColor)),
          DestText(dst.TextColor),
          DestBk(dst.BkColor) {}

    TColor operator()(TColor color) const {
        if (FromMono && !ToMono) return color == clWhite ? DestBk : DestText;
        if (!FromMono && ToMono) return color == SourceBk ? clWhite : clBlack;
        return color;
    }
};

bool KnownRop(std::uint32_t rop) { return rop == SRCCOPY || rop == NOTSRCCOPY || rop == SRCAND || rop == SRCPAINT; }

TColor Combine(std::uint32_t rop, TColor s, TColor d) {
    switch (rop) {
        case NOTSRCCOPY:
            return ~s & 0xFFFFFFu;
        case SRCAND:
            return s & d;
        case SRCPAINT:
            return s | d;
        default:
            return s;
    }
}

}  // namespace

HDC CreateCompatibleDC(HDC) {
    auto context = std::make_unique<TDeviceContext>();
    context->Bitmap = Registry().Stock.get();
    HDC dc = context.get();
    Registry().Contexts.emplace(dc, std::move(context));
    return dc;
}

bool DeleteDC(HDC dc) { return dc && Registry().Contexts.erase(dc) > 0; }

HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits) {
    if (planes != 1 || bitsPerPixel != 1) return nullptr;
    auto image = NewMonoImage(width, height);
    if (!image) return nullptr;
    if (bits) {
        const std::size_t wordRow = std::size_t((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            std::memcpy(image->ScanLine(y), static_cast<const std::uint8_t*>(bits) + y * wordRow,
                        std::min(wordRow, image->Stride()));
    }
    HBITMAP bitmap = image.get();
    Registry().Bitmaps.emplace(bitmap, std::move(image));
    return bitmap;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (!IsLive(dc)) return nullptr;
    const TBitmapImage& model = *dc->Bitmap;
    auto image = NewImage(width, height, model.BitCount);
    if (!image) return nullptr;
    image->BitFields = model.BitFields;
    std::copy(std::begin(model.Masks), std::end(model.Masks), std::begin(image->Masks));
    image->Colors = model.Colors;
    HBITMAP bitmap = image.get();
    Registry().Bitmaps.emplace(bitmap, std::move(image));
    return bitmap;
}

bool DeleteObject(HGDIOBJ object) {
    if (!object || Holder(object)) return false;
    return Registry().Bitmaps.erase(object) > 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!IsLive(dc) || !object) return nullptr;
    const HDC holder = Holder(object);
    if (holder && holder != dc && object != Registry().Stock.get()) return nullptr;
    return std::exchange(dc->Bitmap, object);
}

HBITMAP GetCurrentBitmap(HDC dc) { return IsLive(dc) ? dc->Bitmap : nullptr; }

TColor SetBkColor(HDC dc, TColor color) { return IsLive(dc) ? std::exchange(dc->BkColor, color) : CLR_INVALID; }
TColor SetTextColor(HDC dc, TColor color) { return IsLive(dc) ? std::exchange(dc->TextColor, color) : CLR_INVALID; }
TColor GetBkColor(HDC dc) { return IsLive(dc) ? dc->BkColor : CLR_INVALID; }
TColor GetTextColor(HDC dc) { return IsLive(dc) ? dc->TextColor : CLR_INVALID; }

int GetObject(HGDIOBJ object, int size, void* buffer) {
    if (!object || !buffer || size < int(sizeof(BITMAP))) return 0;
    BITMAP info{};
    info.bmWidth = object->Width;
    info.bmHeight = object->Height;
    info.bmWidthBytes = std::int32_t(object->Stride());
    info.bmPlanes = 1;
    info.bmBitsPixel = std::uint16_t(object->BitCount);
    std::memcpy(buffer, &info, sizeof info);
    return int(sizeof info);
}

bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, std::uint32_t rop) {
    if (!KnownRop(rop) || !IsLive(dst) || !IsLive(src)) return false;
    const TConversion convert(*dst, *src);
    ForEachPixel(dst, x, y, w, h, src, sx, sy,
                 [&](TBitmapImage& to, int dx, int dy, const TBitmapImage& from, int fx, int fy) {
                     const TColor s = convert(from.Pixel(fx, fy));
                     to.SetPixel(dx, dy, Combine(rop, s, to.Pixel(dx, dy)));
                 });
    return true;
}

bool TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, TColor key) {
    if (!IsLive(dst) || !IsLive(src)) return false;
    const TConversion convert(*dst, *src);
    const TColor heldKey = HeldColor(*src->Bitmap, key);
    ForEachPixel(dst, x, y, w, h, src, sx, sy,
                 [&](TBitmapImage& to, int dx, int dy, const TBitmapImage& from, int fx, int fy) {
                     const TColor s = from.Pixel(fx, fy);
                     if (s != heldKey) to.SetPixel(dx, dy, convert(s));
                 });
    return true;
}

std::size_t GdiObjectCount() { return Registry().Contexts.size() + Registry().Bitmaps.size(); }
