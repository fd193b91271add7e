#include "gdi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "blit.h"
#include "image.h"

// A table bitmap selected here is drawn on through a full-colour copy (Work), so that colours a blit makes
// on the way (black in a table without black, the OR of two entries) reach the next blit unchanged. After
// each blit into it the bitmap gets its nearest entries back, so it always shows what it holds;
// Synced is what it held then, so a change made from outside between blits starts a fresh copy, and
// Base its indexes when the copy was made, so that pixels coming back to their colour get their entry back.
struct TWorkCopy {
    TBitmapImage Work;
    TPixelBuffer Synced;
    std::vector<TRGBQuad> Table;
    TPixelBuffer Base;
};

struct TDeviceContext {
    HBITMAP Bitmap = nullptr;
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;
    std::unique_ptr<TWorkCopy> Copy;
};

namespace {

// A monochrome bitmap has no colour table: its pixels read as black (0) and white (1), and blits to and
// from colour bitmaps give them the contexts' colours. A 1-bit bitmap with a table is a colour bitmap.
bool IsMono(const TBitmapImage& image) { return image.BitCount == 1 && image.Colors.empty(); }

// Large pixel buffers that DeleteObject freed, kept for the next bitmap of about their size: their pages
// stay mapped, so a routine that makes and frees its working bitmaps on every call does not pay the page
// faults of fresh memory each time. Bounded, so that little is held. A buffer is zeroed as it comes back,
// while most of its bytes are still in the cache from the blits just made on it, so that a new bitmap
// taking it skips a zero-fill of memory that has long left the cache.
constexpr std::size_t SpareFrom = std::size_t(256) << 10, SpareLimit = std::size_t(64) << 20;

std::vector<TPixelBuffer>& Spares() {
    static std::vector<TPixelBuffer> spares;
    return spares;
}

// size bytes, all 0.
TPixelBuffer TakeBuffer(std::size_t size) {
    TPixelBuffer buffer;
    auto& spares = Spares();
    const auto fit = std::find_if(spares.begin(), spares.end(), [&](const TPixelBuffer& b) {
        return b.capacity() >= size && b.capacity() / 2 <= size;
    });
    if (fit != spares.end()) {
        buffer = std::move(*fit);
        spares.erase(fit);
    }
    // A spare is 0 up to its size; only bytes past that are new.
    const std::size_t zero = std::min(buffer.size(), size);
    buffer.resize(size);
    if (size > zero) std::memset(buffer.data() + zero, 0, size - zero);
    return buffer;
}

void GiveBack(TPixelBuffer buffer) {
    if (buffer.capacity() < SpareFrom) return;
    if (!buffer.empty()) std::memset(buffer.data(), 0, buffer.size());
    auto& spares = Spares();
    spares.push_back(std::move(buffer));
    std::size_t total = 0;
    for (const TPixelBuffer& b : spares) total += b.capacity();
    while (total > SpareLimit) {
        total -= spares.front().capacity();
        spares.erase(spares.begin());
    }
}

// Returns nullptr when the pixels would pass the limit or memory runs out: drawing calls report
// failure by their result, never by an exception.
std::unique_ptr<TBitmapImage> NewImage(int width, int height, int bitCount) {
    if (width < 0 || height < 0 ||
        std::uint64_t(TBitmapImage::StrideFor(width, bitCount)) * std::uint64_t(height) > MaxPixelBytes)
        return nullptr;
    try {
        auto image = std::make_unique<TBitmapImage>();
        image->Reset(0, 0, bitCount);
        image->Width = width;
        image->Height = height;
        image->Bits = TakeBuffer(image->Stride() * std::size_t(height));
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

// The part of a w x h blit that lies inside both bitmaps (empty: W or H 0).
TBlitBlock ClipBlock(const TBitmapImage& dst, int x, int y, int w, int h, const TBitmapImage& src, int sx, int sy) {
    // In 64 bits: a position near the end of the int range plus a width must not wrap.
    using std::int64_t;
    const int64_t left = std::max<int64_t>({0, -int64_t(x), -int64_t(sx)});
    const int64_t top = std::max<int64_t>({0, -int64_t(y), -int64_t(sy)});
    const int64_t right = std::min<int64_t>({w, dst.Width - int64_t(x), src.Width - int64_t(sx)});
    const int64_t bottom = std::min<int64_t>({h, dst.Height - int64_t(y), src.Height - int64_t(sy)});
    if (left >= right || top >= bottom) return {};
    return {int(x + left), int(y + top), int(right - left), int(bottom - top), int(sx + left), int(sy + top)};
}

bool HasTable(const TBitmapImage& image) { return image.Indexed() && !IsMono(image); }

bool KnownRop(std::uint32_t rop) { return rop == SRCCOPY || rop == NOTSRCCOPY || rop == SRCAND || rop == SRCPAINT; }

// A pixel's index in a row of a 1-, 4- or 8-bit bitmap.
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

// A table bitmap's full-colour working form: each row of indexes through the table into 32-bit pixels,
// and back (each changed pixel to the nearest entry; a pixel whose colour is that of its entry in `base`
// gets that entry back, so duplicate entries survive a round trip). Pixel words in the host's order,
// which the blits share.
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
            std::memcpy(out + 4 * std::size_t(x), &palette[IndexAt(in, x, indexed.BitCount)], 4);
    }
}

void StoreToTable(const TBitmapImage& full, TBitmapImage& indexed, const TPixelBuffer& base, int top, int bottom) {
    const TPixelFormat format = indexed.Format();
    TNearestEntry nearest(format);
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* in = full.ScanLine(y);
        const std::uint8_t* was = base.data() + indexed.RowOffset(y);
        for (int x = 0; x < indexed.Width; ++x) {
            std::uint32_t v;
            std::memcpy(&v, in + 4 * std::size_t(x), 4);
            const TColor color = RGB(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
            const std::uint32_t before = IndexAt(was, x, indexed.BitCount);
            indexed.SetPixelValue(x, y, format.ValueToColor(before) == color ? before : nearest(color));
        }
    }
}

// What blits read and write for the bitmap in dc: the bitmap itself, or its full-colour copy.
TBlitSide SideOf(HDC dc) {
    TBitmapImage& image = *dc->Bitmap;
    TBlitSide side{&image, &image, dc->TextColor, dc->BkColor};
    if (!HasTable(image)) {
        dc->Copy.reset();
        return side;
    }
    TWorkCopy* copy = dc->Copy.get();
    if (!copy || copy->Work.Width != image.Width || copy->Work.Height != image.Height || copy->Synced != image.Bits ||
        copy->Table != image.Colors) {
        auto fresh = std::make_unique<TWorkCopy>();
        fresh->Work.Reset(image.Width, image.Height, 32);
        ExpandToFullColor(image, fresh->Work, 0, image.Height);
        fresh->Synced = image.Bits;
        fresh->Base = image.Bits;
        fresh->Table = image.Colors;
        dc->Copy = std::move(fresh);
        copy = dc->Copy.get();
    }
    side.Pixels = &copy->Work;
    return side;
}

// After a blit into dc's rows [top, bottom): the table bitmap takes the nearest entries of its copy.
void SyncBack(HDC dc, int top, int bottom) {
    if (!dc->Copy) return;
    TBitmapImage& image = *dc->Bitmap;
    StoreToTable(dc->Copy->Work, image, dc->Copy->Base, top, bottom);
    const std::size_t stride = image.Stride();
    for (int y = top; y < bottom; ++y)
        std::memcpy(dc->Copy->Synced.data() + image.RowOffset(y), image.ScanLine(y), stride);
}

// Runs draw(dst side, src side, block) over the part of the blit inside both bitmaps, on a snapshot of the
// source when source and destination are the same pixels, so that overlapping blocks copy correctly.
template <class Draw>
bool RunBlit(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, Draw draw) {
    const TBlitSide to = SideOf(dst);
    TBlitSide from = dst == src ? to : SideOf(src);
    TBlitBlock block = ClipBlock(*to.Pixels, x, y, w, h, *from.Pixels, sx, sy);
    if (block.W == 0) return true;
    TBitmapImage snapshot;
    if (from.Pixels == to.Pixels) {
        snapshot = *from.Pixels;
        from.Pixels = &snapshot;
    }
    try {
        draw(to, from, block);
    } catch (const std::bad_alloc&) {
        return false;
    }
    SyncBack(dst, block.Y, block.Y + block.H);
    return true;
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
    const auto found = Registry().Bitmaps.find(object);
    if (found == Registry().Bitmaps.end()) return false;
    GiveBack(std::move(found->second->Bits));
    Registry().Bitmaps.erase(found);
    return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!IsLive(dc) || !object) return nullptr;
    const HDC holder = Holder(object);
    if (holder && holder != dc && object != Registry().Stock.get()) return nullptr;
    if (object != dc->Bitmap) dc->Copy.reset();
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
    return RunBlit(dst, x, y, w, h, src, sx, sy,
                   [&](const TBlitSide& to, const TBlitSide& from, const TBlitBlock& block) {
                       if (!BlitRows(to, from, block, rop)) BlitReference(to, from, block, rop);
                   });
}

bool BitBltReference(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, std::uint32_t rop) {
    if (!KnownRop(rop) || !IsLive(dst) || !IsLive(src)) return false;
    return RunBlit(dst, x, y, w, h, src, sx, sy,
                   [&](const TBlitSide& to, const TBlitSide& from, const TBlitBlock& block) {
                       BlitReference(to, from, block, rop);
                   });
}

bool TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, TColor key) {
    if (!IsLive(dst) || !IsLive(src)) return false;
    return RunBlit(dst, x, y, w, h, src, sx, sy,
                   [&](const TBlitSide& to, const TBlitSide& from, const TBlitBlock& block) {
                       BlitTransparent(to, from, block, key);
                   });
}

std::size_t GdiObjectCount() { return Registry().Contexts.size() + Registry().Bitmaps.size(); }
