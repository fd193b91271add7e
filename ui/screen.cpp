#include "screen.h"

#include <algorithm>

#include "bitmap.h"

QImage BlockToQImage(const TBitmapImage& image, int x, int y, int w, int h) {
    QImage out(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    // An image without columns or rows converts at once, however large its other side.
    if (out.isNull()) return out;
    out.fill(Qt::black);
    // Only the part inside the bitmap has pixels to convert; the rest stays black.
    const int left = std::max(x, 0), right = int(std::min<long long>(image.Width, (long long)x + w));
    const int top = std::max(y, 0), bottom = int(std::min<long long>(image.Height, (long long)y + h));
    if (left >= right || top >= bottom) return out;
    const TPixelFormat format = image.Format();
    for (int sy = top; sy < bottom; ++sy) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(sy - y));
        for (int sx = left; sx < right; ++sx) {
            const TColor c = format.ValueToColor(image.PixelValue(sx, sy));
            row[sx - x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    return out;
}

QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

QImage ToQImage(const TBitmapImage& image) { return BlockToQImage(image, 0, 0, image.Width, image.Height); }
