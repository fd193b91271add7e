#include "screen.h"

#include <algorithm>
#include <array>

#include "bitmap.h"

namespace {

// Each row of the block in the bitmap's own format, through a table of screen colours made once per call:
// a table index (1, 4 and 8 bits) or a packed word (16 and 32 bits) never goes through a TColor per pixel.
template <class TRead>
void ConvertRows(const TBitmapImage& image, QImage& out, int x, int y, int left, int right, int top, int bottom,
                 TRead read) {
    for (int sy = top; sy < bottom; ++sy) {
        const std::uint8_t* source = image.ScanLine(sy);
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(sy - y));
        for (int sx = left; sx < right; ++sx) row[sx - x] = read(source, sx);
    }
}

QRgb ScreenColor(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

QImage BlockToQImage(const TBitmapImage& image, int x, int y, int w, int h) {
    QImage out(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    // An image without columns or rows converts at once, however large its other side.
    if (out.isNull()) return out;
    // Only the part inside the bitmap has pixels to convert; the rest stays black.
    const int left = std::max(x, 0), right = int(std::min<long long>(image.Width, (long long)x + w));
    const int top = std::max(y, 0), bottom = int(std::min<long long>(image.Height, (long long)y + h));
    if (left > x || right < x + w || top > y || bottom < y + h) out.fill(Qt::black);
    if (left >= right || top >= bottom) return out;
    const TPixelFormat format = image.Format();
    if (format.Indexed()) {
        // An index beyond the table reads as black, as ValueToColor has it.
        std::array<QRgb, 256> table;
        for (std::uint32_t i = 0; i < table.size(); ++i) table[i] = ScreenColor(format.ValueToColor(i));
        switch (image.BitCount) {
            case 8:
                ConvertRows(image, out, x, y, left, right, top, bottom,
                            [&](const std::uint8_t* row, int sx) { return table[row[sx]]; });
                return out;
            case 4:
                ConvertRows(image, out, x, y, left, right, top, bottom, [&](const std::uint8_t* row, int sx) {
                    return table[(row[sx >> 1] >> (sx & 1 ? 0 : 4)) & 0xF];
                });
                return out;
            default:
                ConvertRows(image, out, x, y, left, right, top, bottom, [&](const std::uint8_t* row, int sx) {
                    return table[(row[sx >> 3] >> (7 - (sx & 7))) & 1];
                });
                return out;
        }
    }
    if (image.BitCount == 24) {
        // Stored blue, green, red.
        ConvertRows(image, out, x, y, left, right, top, bottom, [](const std::uint8_t* row, int sx) {
            const std::uint8_t* p = row + 3 * std::size_t(sx);
            return qRgb(p[2], p[1], p[0]);
        });
        return out;
    }
    const TPackedCodec codec(format);
    if (image.BitCount == 16) {
        ConvertRows(image, out, x, y, left, right, top, bottom, [&](const std::uint8_t* row, int sx) {
            const std::uint8_t* p = row + 2 * std::size_t(sx);
            return ScreenColor(codec.Decode(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8));
        });
        return out;
    }
    ConvertRows(image, out, x, y, left, right, top, bottom, [&](const std::uint8_t* row, int sx) {
        const std::uint8_t* p = row + 4 * std::size_t(sx);
        return ScreenColor(codec.Decode(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                        std::uint32_t(p[3]) << 24));
    });
    return out;
}

QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

QImage ToQImage(const TBitmapImage& image) { return BlockToQImage(image, 0, 0, image.Width, image.Height); }
