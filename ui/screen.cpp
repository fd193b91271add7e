#include "screen.h"

#include "bitmap.h"

QImage BlockToQImage(const TBitmapImage& image, int x, int y, int w, int h) {
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::black);
    for (int j = 0; j < h; ++j) {
        const int sy = y + j;
        if (sy < 0 || sy >= image.Height) continue;
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < w; ++i) {
            const int sx = x + i;
            if (sx < 0 || sx >= image.Width) continue;
            const TColor c = image.Pixel(sx, sy);
            row[i] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    return out;
}

QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

QImage ToQImage(const TBitmapImage& image) { return BlockToQImage(image, 0, 0, image.Width, image.Height); }
