#pragma once
// What the preview grid's cells show of the set: a tile with the marks of its flags, and its tooltip.
#include <QCoreApplication>
#include <QString>
#include <cstdint>

#include "tiles.h"

class QPainter;
class QRect;

class TTileCells {
    Q_DECLARE_TR_FUNCTIONS(TTileCells)

public:
    // Cell n of tiles into rect: a plain copy of the tile, with the marks of flags when marks is true; a
    // cell past the tiles is black.
    // A tile the last import changed or added (changed) gets a mark of its own in the bottom-right corner,
    // whatever marks says: a blue triangle, outlined as the flag marks are.
    static void Draw(QPainter& canvas, const QRect& rect, const TAttrTiles& tiles, int n, std::uint8_t flags,
                     bool marks, bool changed = false);
    // The tile's number and the captions of its flags, and whether the last import changed it; empty past
    // the tiles.
    static QString Hint(const TAttrTiles& tiles, int n, std::uint8_t flags, bool changed = false);

private:
    static void DrawChangedMark(QPainter& canvas, const QRect& rect);
    static void DrawMarks(QPainter& canvas, const QRect& rect, const TKindInfo& kind, std::uint8_t flags);
};
