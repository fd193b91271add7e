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
                      bool marks) {
    if (n < tiles.Count()) {
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawImage(rect.topLeft(),
                         BlockToQImage(tiles.Bitmap().Image(), TTiles::TileX(n), TTiles::TileY(n), TileSize, TileSize));
        if (marks) DrawMarks(canvas, rect, tiles.Kind(), flags);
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

QString TTileCells::Hint(const TAttrTiles& tiles, int n, std::uint8_t flags) {
    if (n >= tiles.Count()) return {};
    QStringList captions;
    for (const TFlagInfo& flag : tiles.Kind().Flags)
        if (flags & flag.Bit) captions << CoreText("TileKinds", flag.Caption);
    const QString tile = tr("編號 %1").arg(n);
    return captions.isEmpty() ? tile : tile + QStringLiteral(": ") + captions.join(tr("、"));
}
