#pragma once
// The demo's unit: the nine-blit transparent drawing. It needs only the raster layer, so a program
// without a window can call it; the window class TForm1 of this unit is declared in Unit1Form.h.
#include "gdi.h"

// Draws SrcBitmap at (X, Y) in DestDC, leaving out every pixel of TransparentColor, in nine blits
// through two monochrome masks. SrcBitmap must not be selected into any context; its pixels change
// during the call and are put back before it returns. DestDC's attributes are left as they were.
void DrawTransparentBitmap(HDC DestDC, HBITMAP SrcBitmap, int X, int Y, TColor TransparentColor);
