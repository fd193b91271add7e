#include "tilecells.h"

#include <QPainter>
#include <QPen>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "kinds.h"
#include "language.h"
#include "screen.h"
#include "tileimages.h"

// A plain copy of the tile's block out of the one sheet; only that block is converted.
void TTileCells::Draw(QPainter& canvas, const QRect& rect, const TAttrTiles& tiles, int n, std::uint8_t flags,
                      bool marks, TTileImages* images) {
    if (n < tiles.Count()) {
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        if (images)
            canvas.drawImage(rect.topLeft(), images->Tile(tiles, n));
        else
            canvas.drawImage(rect.topLeft(), BlockToQImage(tiles.Bitmap().Image(), TTiles::TileX(n),
                                                           TTiles::TileY(n), TileSize, TileSize));
        if (marks) DrawMarks(canvas, rect, tiles.Kind(), flags);
    } else {
        canvas.fillRect(rect, Qt::black);
    }
}

// The marks are drawn on the cell from an image made at the screen's resolution (the zoom times the
// screen's scale), so each is antialiased once per scale instead of once per cell and repaint.
void TTileCells::DrawMarks(QPainter& canvas, const QRect& rect, const TKindInfo& kind, std::uint8_t flags) {
    unsigned marks = 0;
    for (int i = 0; i < FlagCount; ++i)
        if (flags & kind.Flags[i].Bit) marks |= 1u << i;
    if (!marks) return;
    const QTransform device = canvas.deviceTransform();
    const qreal scale = std::max<qreal>(1, std::hypot(device.m11(), device.m12()));
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.drawImage(QRectF(rect.topLeft(), QSizeF(TileSize, TileSize)), MarksImage(marks, scale));
}

// Outlined twice, dark inside light, so a mark stands out on a dark tile and a light one alike; the
// rest of the cell is transparent and shows the tile.
const QImage& TTileCells::MarksImage(unsigned marks, qreal scale) {
    static std::map<std::pair<unsigned, qreal>, QImage> made;
    QImage& image = made[{marks, scale}];
    if (!image.isNull()) return image;
    const int side = int(std::ceil(TileSize * scale));
    image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(qreal(side) / TileSize, qreal(side) / TileSize);
    for (int i = 0; i < FlagCount; ++i) {
        if (!(marks & (1u << i))) continue;
        const TFlagMark& look = FlagMarks[i];
        const QRectF place(look.X, look.Y, look.Width, look.Height);
        for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.5}}) {
            painter.setPen(QPen(colour, width));
            painter.setBrush(QColor(look.Red, look.Green, look.Blue));
            if (look.Round)
                painter.drawEllipse(place);
            else
                painter.drawRect(place);
        }
    }
    return image;
}

QString TTileCells::Hint(const TAttrTiles& tiles, int n, std::uint8_t flags) {
    if (n >= tiles.Count()) return {};
    QStringList captions;
    for (const TFlagInfo& flag : tiles.Kind().Flags)
        if (flags & flag.Bit) captions << CoreText("TileKinds", flag.Caption);
    const QString tile = tr("編號 %1").arg(n);
    return captions.isEmpty() ? tile : tile + QStringLiteral(": ") + captions.join(tr("、"));
}
