/*
 * Keeps one owned bitmap as both drawing target and paint source: loading replaces it, drawing
 * changes it in place, and each paint converts it afresh.
 */
#include "imagecontrol.h"

#include <QPainter>

#include "bitmap.h"
#include "canvas.h"
#include "screen.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {}

TImage::~TImage() = default;

void TImage::LoadPicture(TStream& stream) {
    // Decoded into a new bitmap first, so a load that throws leaves the old picture in place.
    auto picture = std::make_unique<TBitmap>();
    picture->LoadFromStream(stream);
    FPicture = std::move(picture);
    if (AutoSize) resize(FPicture->Width(), FPicture->Height());
    update();
}

TCanvas& TImage::Canvas() {
    if (!FPicture) {
        FPicture = std::make_unique<TBitmap>(width(), height(), 32);
        TCanvas& canvas = FPicture->Canvas();
        canvas.FillRect(canvas.ClipRect());  // a new canvas's brush is white
    }
    TCanvas& canvas = FPicture->Canvas();
    // Set on every call, because LoadPicture swaps in a bitmap whose canvas lacks this hook.
    canvas.OnChange = [this] { update(); };
    return canvas;
}

void TImage::paintEvent(QPaintEvent*) {
    if (!FPicture) return;
    QPainter painter(this);
    painter.drawImage(0, 0, ToQImage(FPicture->Image()));
}
