#include "tilecells.h"

#include <QPainter>
#include <QPen>
#include <QStringList>
#include <utility>

#include "kinds.h"
#include "language.h"
#include "screen.h"

// A plain copy of the tile's block out of the one sheet; only that block is converted.
void TTileCells::Draw(QPainter& canvas, const QRect& rect, const TAttrTiles& tiles, int n, std::uint8_t flags,
                      bool marks, bool changed) {
    if (n < tiles.Count()) {
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawImage(rect.topLeft(),
                         BlockToQImage(tiles.Bitmap().Image(), TTiles::TileX(n), TTiles::TileY(n), TileSize, TileSize));
        if (marks) DrawMarks(canvas, rect, tiles.Kind(), flags);
        if (changed) DrawChangedMark(canvas, rect);
    } else {
        canvas.fillRect(rect, Qt::black);
    }
}

// Outlined twice, dark inside light, so a mark stands out on a dark tile and a light one alike; the
// rest of the cell shows the tile.
void TTileCells::DrawMarks(QPainter& canvas, const QRect& rect, const TKindInfo& kind, std::uint8_t flags) {
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < FlagCount; ++i) {
        if (!(flags & kind.Flags[i].Bit)) continue;
        const TFlagMark& look = FlagMarks[i];
        const QRectF place = QRectF(look.X, look.Y, look.Width, look.Height).translated(rect.topLeft());
        for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.5}}) {
            canvas.setPen(QPen(colour, width));
            canvas.setBrush(QColor(look.Red, look.Green, look.Blue));
            if (look.Round)
                canvas.drawEllipse(place);
            else
                canvas.drawRect(place);
        }
    }
}

// Apart from both flag marks (the top corners): the bottom-right corner, another shape and colour.
void TTileCells::DrawChangedMark(QPainter& canvas, const QRect& rect) {
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QPointF corner = QPointF(rect.topLeft()) + QPointF(TileSize - 2, TileSize - 2);
    const QPointF triangle[] = {corner, corner - QPointF(12, 0), corner - QPointF(0, 12)};
    for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.5}}) {
        canvas.setPen(QPen(colour, width));
        canvas.setBrush(QColor(40, 110, 255));
        canvas.drawPolygon(triangle, 3);
    }
}

QString TTileCells::Hint(const TAttrTiles& tiles, int n, std::uint8_t flags, bool changed) {
    if (n >= tiles.Count()) return {};
    QStringList captions;
    for (const TFlagInfo& flag : tiles.Kind().Flags)
        if (flags & flag.Bit) captions << CoreText("TileKinds", flag.Caption);
    const QString tile = tr("編號 %1").arg(n);
    const QString hint = captions.isEmpty() ? tile : tile + QStringLiteral(": ") + captions.join(tr("、"));
    return changed ? hint + tr("（這次匯入變更）") : hint;
}
