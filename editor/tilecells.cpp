#include "tilecells.h"

#include <QPainter>
#include <QPen>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "kinds.h"
#include "language.h"
#include "screen.h"
#include "tileimages.h"

namespace {
// The whole number of screen pixels a cell's pixel takes when the canvas only scales and moves (the zoom
// times the screen's scale); 0 otherwise.
int WholeScale(const QTransform& device) {
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() < 1) return 0;
    // At scale 1 the cell is drawn where the canvas says, which must then only move it.
    if (device.m11() == 1 && device.type() > QTransform::TxTranslate) return 0;
    const int scale = int(device.m11());
    return scale == device.m11() && scale <= TTileImages::MaxScale ? scale : 0;
}

// Makes the canvas draw at the screen's pixels, with the cell's top left at the origin.
void DrawAtScreenPixels(QPainter& canvas, const QRect& rect) {
    const QTransform device = canvas.deviceTransform();
    const QPointF at = device.map(QPointF(rect.topLeft()));
    canvas.setWorldTransform(QTransform::fromTranslate(at.x(), at.y()) * device.inverted() * canvas.worldTransform());
}
}  // namespace

// A plain copy of the tile's block out of the one sheet; only that block is converted. With images at a whole
// scale the copy is of pixels already enlarged, which costs no more than a fill.
void TTileCells::Draw(QPainter& canvas, const QRect& rect, const TAttrTiles& tiles, int n, std::uint8_t flags,
                      bool marks, bool changed, TTileImages* images) {
    if (n < tiles.Count()) {
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        const int scale = WholeScale(canvas.deviceTransform());
        if (images && scale == 1) {
            // Already at the screen's pixels.
            canvas.drawImage(rect.topLeft(), images->Tile(tiles, n));
        } else if (images && scale) {
            canvas.save();
            DrawAtScreenPixels(canvas, rect);
            canvas.drawImage(QPoint(0, 0), images->Tile(tiles, n, scale));
            canvas.restore();
        } else if (images) {
            canvas.drawImage(rect.topLeft(), images->Tile(tiles, n));
        } else {
            canvas.drawImage(rect.topLeft(), BlockToQImage(tiles.Bitmap().Image(), TTiles::TileX(n), TTiles::TileY(n),
                                                           TileSize, TileSize));
        }
        if (marks) DrawMarks(canvas, rect, tiles.Kind(), flags);
        if (changed) DrawChangedMark(canvas, rect);
    } else {
        canvas.fillRect(rect, Qt::black);
    }
}

bool TTileCells::DrawRow(QPainter& canvas, const QRect& firstCell, int pitchX, const TAttrTiles& tiles, int firstN,
                         int cols, int firstCol, int lastCol, const std::function<TCellLook(int n)>& look,
                         TTileImages& images) {
    const int zoom = firstCell.width() / TileSize;
    const int screen = WholeScale(canvas.deviceTransform());
    const int scale = screen * zoom;
    if (!screen || zoom < 1 || firstCell.size() != QSize(TileSize, TileSize) * zoom || scale > TTileImages::MaxScale ||
        firstCol < 0 || lastCol >= cols || firstCol > lastCol)
        return false;
    // Only what Draw makes of a cell: past the tiles every cell is black.
    std::vector<std::uint16_t> looks(std::size_t(cols), 0);
    for (int c = 0; c < cols; ++c) {
        const int n = firstN + c;
        if (n >= tiles.Count()) continue;
        const TCellLook cell = look(n);
        looks[std::size_t(c)] = std::uint16_t(0x400 | cell.Flags | cell.Marks << 8 | cell.Changed << 9);
    }
    const int pitch = pitchX * screen, side = TileSize * scale;
    const QImage* row = images.Row(tiles, firstN, scale, looks);
    if (!row) {
        QImage made(cols * pitch, side, QImage::Format_RGB32);
        made.fill(Qt::black);
        QPainter painter(&made);
        for (int c = 0; c < cols; ++c) {
            const int n = firstN + c;
            const TCellLook cell = looks[std::size_t(c)] ? look(n) : TCellLook{};
            // Each cell on a canvas of its own, as the grid gives one to Draw, clipped to the cell.
            painter.save();
            painter.setWorldTransform(QTransform::fromTranslate(c * pitch, 0).scale(scale, scale));
            const QRect rect(0, 0, TileSize, TileSize);
            painter.setClipRect(rect);
            Draw(painter, rect, tiles, n, cell.Flags, cell.Marks, cell.Changed, &images);
            painter.restore();
        }
        painter.end();
        row = &images.KeepRow(firstN, scale, std::move(looks), std::move(made));
    }
    canvas.save();
    DrawAtScreenPixels(canvas, firstCell);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(QPoint(0, 0), *row, QRect(firstCol * pitch, 0, (lastCol - firstCol) * pitch + side, side));
    canvas.restore();
    return true;
}

// Each mark is drawn from an image of its own box made at the screen's resolution (the zoom times the
// screen's scale): antialiased once per scale instead of once per cell and repaint, and blended only
// where the mark is.
void TTileCells::DrawMarks(QPainter& canvas, const QRect& rect, const TKindInfo& kind, std::uint8_t flags) {
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int scale = WholeScale(canvas.deviceTransform());
    for (int i = 0; i < FlagCount; ++i) {
        if (!(flags & kind.Flags[i].Bit)) continue;
        const TFlagMark& look = FlagMarks[i];
        const QRect box = MarkBox(look);
        if (scale == 1) {
            canvas.drawImage(box.topLeft() + rect.topLeft(), MarkImage(i, 1));
        } else if (scale) {
            canvas.save();
            DrawAtScreenPixels(canvas, rect);
            canvas.drawImage(box.topLeft() * scale, MarkImage(i, scale));
            canvas.restore();
        } else {
            const QTransform device = canvas.deviceTransform();
            const qreal fine = std::clamp<qreal>(std::ceil(std::hypot(device.m11(), device.m12())), 1, 16);
            canvas.drawImage(QRectF(box.translated(rect.topLeft())), MarkImage(i, int(fine)));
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

// The whole cell pixels a mark and its outer pen cover.
QRect TTileCells::MarkBox(const TFlagMark& look) {
    return QRectF(look.X, look.Y, look.Width, look.Height)
        .adjusted(-MarkMargin, -MarkMargin, MarkMargin, MarkMargin)
        .toAlignedRect();
}

// Outlined twice, dark inside light, so a mark stands out on a dark tile and a light one alike; the rest
// of its box is transparent and shows the tile.
const QImage& TTileCells::MarkImage(int i, int scale) {
    static std::map<std::pair<int, int>, QImage> made;
    QImage& image = made[{i, scale}];
    if (!image.isNull()) return image;
    const TFlagMark& look = FlagMarks[i];
    const QRect box = MarkBox(look);
    image = QImage(box.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
    const QRectF place = QRectF(look.X, look.Y, look.Width, look.Height).translated(-box.topLeft());
    for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.5}}) {
        painter.setPen(QPen(colour, width));
        painter.setBrush(QColor(look.Red, look.Green, look.Blue));
        if (look.Round)
            painter.drawEllipse(place);
        else
            painter.drawRect(place);
    }
    return image;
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
