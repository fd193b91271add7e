/*
 * Changes a TBitmap's pixels, directly in FillRect and through a device context in Draw. Both go
 * through MutableImage first, and Handle keeps the context on the image that call returns.
 * FreeContext, on the bitmap's side, uses Release to put the stock bitmap back.
 */
#include "canvas.h"

#include <algorithm>
#include <memory>

#include "bitmap.h"

TCanvas::TCanvas(TBitmap& bitmap)
    : FBitmap(bitmap), FHandle(CreateCompatibleDC(nullptr)), FStock(GetCurrentBitmap(FHandle)) {}

TCanvas::~TCanvas() { DeleteDC(FHandle); }

TRect TCanvas::ClipRect() const { return {0, 0, FBitmap.Width(), FBitmap.Height()}; }

void TCanvas::FillRect(const TRect& rect) {
    TBitmapImage& image = FBitmap.MutableImage();
    // On a bitmap 10 wide, -5 to 20 becomes 0 to 10. A rectangle outside or inverted fills
    // nothing, yet OnChange is still called.
    const int left = std::max(rect.Left, 0), right = std::min(rect.Right, image.Width);
    const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, image.Height);
    const std::uint32_t value = image.ColorToValue(BrushColor);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) image.SetPixelValue(x, y, value);
    Changed();
}

void TCanvas::Draw(int x, int y, TBitmap& graphic) {
    const HBITMAP picture = graphic.Handle();
    const HDC dc = Handle();
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, picture);
    if (graphic.Transparent)
        TransparentBlt(dc, x, y, graphic.Width(), graphic.Height(), source, 0, 0, graphic.TransparentColor());
    else
        BitBlt(dc, x, y, graphic.Width(), graphic.Height(), source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    Changed();
}

HDC TCanvas::Handle() {
    TBitmapImage& image = FBitmap.MutableImage();
    // MutableImage may return another object than the one selected earlier, so the context is
    // compared with it on each call.
    if (GetCurrentBitmap(FHandle) != &image) SelectObject(FHandle, &image);
    return FHandle;
}

void TCanvas::Release() { SelectObject(FHandle, FStock); }

void TCanvas::Changed() {
    if (OnChange) OnChange();
}

// The parts of TBitmap that hold its canvas.
void TCanvasFree::operator()(TCanvas* canvas) const { delete canvas; }

TCanvas& TBitmap::Canvas() {
    // Made on first use; until then FreeContext has nothing to release.
    if (!FCanvas) FCanvas.reset(new TCanvas(*this));
    return *FCanvas;
}

void TBitmap::FreeContext() {
    if (FCanvas) FCanvas->Release();
}
