#pragma once
// The one conversion of our bitmaps to the screen.
#include <QColor>
#include <QImage>

#include "colors.h"

struct TBitmapImage;

// The block of w x h pixels at (x, y) as a 32-bit image; only that block is converted, so drawing one
// tile costs the tile, not the sheet. Parts outside the bitmap are black.
QImage BlockToQImage(const TBitmapImage& image, int x, int y, int w, int h);
QImage ToQImage(const TBitmapImage& image);

QColor ToQColor(TColor color);
