#pragma once
// Drawing on a bitmap: a brush colour, fills and bitmap copies, and the device context underneath.
#include <functional>

#include "colors.h"
#include "gdi.h"

class TBitmap;

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The canvas of one TBitmap, made by TBitmap::Canvas(). Everything drawn here goes into that bitmap's own
// pixels: each drawing call first gives the bitmap a private copy when its pixels are shared.
class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TColor BrushColor = clWhite;
    // Called after FillRect and Draw change the pixels (not after blits through Handle()).
    std::function<void()> OnChange;

    // The whole bitmap: this canvas sets no clipping.
    TRect ClipRect() const;
    // Fills with the brush colour, clipped to the bitmap.
    void FillRect(const TRect& rect);
    // Copies graphic at its own size to (x, y); with graphic.Transparent on, pixels of its transparent
    // colour leave what is under them.
    void Draw(int x, int y, TBitmap& graphic);

    // The device context with the bitmap selected; valid until the bitmap's own Handle() is read.
    HDC Handle();
    // Puts the bitmap out of the context (TBitmap does this before its pixels go elsewhere).
    void Release();

private:
    void Changed();

    TBitmap& FBitmap;
    HDC FHandle;
    HBITMAP FStock;  // what the context held when it was made, put back on Release
};
