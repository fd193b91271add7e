#pragma once
// Device contexts and blits over our own bitmaps: the small part of a desktop drawing interface that the
// demo's mask blit and the canvas are written against. GUI thread only.
#include <cstddef>
#include <cstdint>

#include "colors.h"
#include "rasterops.h"

struct TBitmapImage;
struct TDeviceContext;

// A bitmap handle is the image itself; a device context is one of ours.
using HBITMAP = TBitmapImage*;
using HGDIOBJ = HBITMAP;  // bitmaps are the only objects a context selects here
using HDC = TDeviceContext*;

// The platform's 24-byte bitmap description. Only width, height, planes and bits per pixel mean anything
// here; the bits are reached through the handle, so bmBits stays 0.
struct BITMAP {
    std::int32_t bmType;
    std::int32_t bmWidth;
    std::int32_t bmHeight;
    std::int32_t bmWidthBytes;
    std::uint16_t bmPlanes;
    std::uint16_t bmBitsPixel;
    std::uint32_t bmBits;
};
static_assert(sizeof(BITMAP) == 24);

// A memory context with text colour black, background colour white and a 1 x 1 monochrome stock bitmap.
// The argument only says what it is compatible with; ours are all alike.
HDC CreateCompatibleDC(HDC dc);
// Fails (false) on a handle that is not a live context. A bitmap still selected is released, not deleted.
bool DeleteDC(HDC dc);

// With 1 plane and 1 bit: a monochrome bitmap without a colour table, every pixel 0; it takes the
// contexts' text and background colours in blits. Other shapes give nullptr. bits may be nullptr;
// otherwise it holds word-aligned rows, top-down.
HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits);
// A bitmap in the format of the bitmap selected into dc (colour table and masks included), all zero.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Frees a bitmap made by the two functions above. Fails (false) while a context holds it, and on
// stock bitmaps and handles that belong to someone else (a TBitmap's).
bool DeleteObject(HGDIOBJ object);

// Selects a bitmap and returns the one it replaces; nullptr (and no change) when another context holds it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HBITMAP GetCurrentBitmap(HDC dc);

// Each returns the previous colour, CLR_INVALID for a handle that is not a live context.
inline constexpr TColor CLR_INVALID = 0xFFFFFFFF;
TColor SetBkColor(HDC dc, TColor color);
TColor SetTextColor(HDC dc, TColor color);
TColor GetBkColor(HDC dc);
TColor GetTextColor(HDC dc);

// Fills a BITMAP; returns the bytes written, 0 when size is too small or the handle is null.
int GetObject(HGDIOBJ object, int size, void* buffer);

// Copies the w x h block at (sx, sy) of src's bitmap to (x, y) of dst's, clipped to both bitmaps.
// Conversions: to monochrome gives 1 where the pixel's colour equals src's background colour (as the
// source's format holds it), from a monochrome source too; monochrome to colour gives dst's background
// colour for 1 and its text colour for 0; colour to colour converts into dst's format. Operations act on
// pixel values, on colours for a bitmap with a colour table: such a bitmap is worked on in full colour
// while it is selected, and shows its nearest entries after each blit. Bits of 16- and 32-bit pixels
// outside the masks stay as they were.
bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, std::uint32_t rop);
// BitBlt computed pixel by pixel through the formats' plain conversions: what BitBlt's row kernels must
// give, kept for comparing them against.
bool BitBltReference(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, std::uint32_t rop);
// Like a SRCCOPY BitBlt (no stretching), except that source pixels of the key colour (as the source's
// format holds it) leave the destination pixel as it is.
bool TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, TColor key);

// Contexts and bitmaps made here and not yet deleted: a leak check for callers that must clean up.
std::size_t GdiObjectCount();
