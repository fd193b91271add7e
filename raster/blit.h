#pragma once
// Blits between two images: the fast path the device contexts run (row kernels picked by the formats), and
// the per-pixel reference that says what it must give. Both take a block already clipped to both images.
#include <cstdint>

#include "colors.h"
#include "image.h"

// One side of a blit. Pixels are what is read and written. A table bitmap is drawn on through a
// full-colour copy of it; Holder is then the table bitmap, whose format decides which colour equals
// the background colour (otherwise Holder is Pixels).
struct TBlitSide {
    TBitmapImage* Pixels = nullptr;
    const TBitmapImage* Holder = nullptr;
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;
};

// The block to blit: w x h pixels from (sx, sy) of the source to (x, y) of the destination.
struct TBlitBlock {
    int X = 0, Y = 0, W = 0, H = 0, SX = 0, SY = 0;
};

// Pixel rules, for each pixel s of the source and d of the destination:
// - colour to monochrome: 1 where s's colour equals the source's background colour as Holder holds it;
//   a monochrome source follows the same rule with its pixels' colours (black 0, white 1);
// - monochrome to colour: 1 gives the destination's background colour, 0 its text colour;
// - colour to colour: s's colour in the destination's format;
// then the raster operation acts on the destination's pixel values; on a table destination it acts on
// colours and the nearest entry is stored. Bits of a 16- or 32-bit pixel outside its masks stay as they were.
//
// The fast path: Pixels of both sides are monochrome, 16-, 24- or 32-bit (tables are worked on in full
// colour by the caller). Returns false for a pair they do not serve (nothing is then changed).
bool BlitRows(const TBlitSide& dst, const TBlitSide& src, const TBlitBlock& block, std::uint32_t rop);
// The same rules computed pixel by pixel through the formats' plain conversions, for any formats.
void BlitReference(const TBlitSide& dst, const TBlitSide& src, const TBlitBlock& block, std::uint32_t rop);
// A SRCCOPY whose source pixels of the key colour (as Holder holds it) leave the destination alone.
void BlitTransparent(const TBlitSide& dst, const TBlitSide& src, const TBlitBlock& block, TColor key);

