#pragma once
// What the preview grid's cells show of the set: a tile with the marks of its flags, and its tooltip.
#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <functional>

#include "tiles.h"

class QImage;
class QPainter;
class QRect;
struct TFlagMark;
class TTileImages;

class TTileCells {
    Q_DECLARE_TR_FUNCTIONS(TTileCells)

public:
    // Cell n of tiles into rect: a plain copy of the tile, with the marks of flags when marks is true; a
    // cell past the tiles is black. With images, the tile's pixels come from there.
    // A tile the last import changed or added (changed) gets a mark of its own in the bottom-right corner,
    // whatever marks says: a blue triangle, outlined as the flag marks are.
    static void Draw(QPainter& canvas, const QRect& rect, const TAttrTiles& tiles, int n, std::uint8_t flags,
                     bool marks, bool changed = false, TTileImages* images = nullptr);
    // What one cell shows besides its tile: Draw's flags, marks and changed.
    struct TCellLook {
        std::uint8_t Flags = 0;
        bool Marks = false;
        bool Changed = false;
    };
    // Cells firstCol..lastCol of the row of cols cells that starts at tile firstN, each as Draw draws it,
    // onto an unscaled canvas: the first into firstCell, which is zoom times TileSize wide and high, each
    // next pitchX pixels right of the one before. The row is made once per zoom and screen scale and kept
    // in images while its cells look the same, so a repaint copies one strip. What lies between the cells
    // is left for the grid's lines. False, with nothing drawn, when the canvas does more than move and
    // scale by a whole number.
    static bool DrawRow(QPainter& canvas, const QRect& firstCell, int pitchX, const TAttrTiles& tiles, int firstN,
                        int cols, int firstCol, int lastCol, const std::function<TCellLook(int n)>& look,
                        TTileImages& images);
    // The tile's number and the captions of its flags, and whether the last import changed it; empty past
    // the tiles.
    static QString Hint(const TAttrTiles& tiles, int n, std::uint8_t flags, bool changed = false);

private:
    static void DrawChangedMark(QPainter& canvas, const QRect& rect);
    static void DrawMarks(QPainter& canvas, const QRect& rect, const TKindInfo& kind, std::uint8_t flags);
    // The outer pen of a mark reaches this far outside its box.
    static constexpr int MarkMargin = 2;
    // The mark of FlagMarks[i] with its margin, scale screen pixels to a cell pixel, made once per scale.
    static const QImage& MarkImage(int i, int scale);
    static QRect MarkBox(const TFlagMark& look);
};
