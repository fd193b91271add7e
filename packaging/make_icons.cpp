// Writes the program icon as the PNGs of the hicolor icon theme:
//   make_icons ICON.bmp OUT_DIR NAME SIZE...   ->   OUT_DIR/SIZExSIZE/apps/NAME.png
// The 32 x 32 icon is pixel art: it is enlarged by whole factors without smoothing, and only brought
// down to sizes that are not a multiple of 32.
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bitmap.h"
#include "screen.h"

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fputs("usage: make_icons ICON.bmp OUT_DIR NAME SIZE...\n", stderr);
        return 2;
    }
    try {
        TBitmap bitmap;
        bitmap.LoadFromFile(argv[1]);
        const QImage icon = ToQImage(bitmap.Image());
        for (int i = 4; i < argc; ++i) {
            const int size = std::atoi(argv[i]);
            if (size <= 0 || icon.isNull()) return 2;
            const int factor = (size + icon.width() - 1) / icon.width();
            QImage image = icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            if (image.width() != size)
                image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
            const QString file = dir + QLatin1Char('/') + QString::fromLocal8Bit(argv[3]) + QStringLiteral(".png");
            if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
                std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
