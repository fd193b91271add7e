#pragma once
// What the status bar says of the set: the tile count, the selection and the zoom on one line, each flag's
// count by its caption on the next.
#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "tiles.h"

class TStatusLine {
    Q_DECLARE_TR_FUNCTIONS(TStatusLine)

public:
    // shownFlags gives a tile's flag bits as the user sees them (a pending tick counts); selection is the
    // grid's, in tile order; zoom the grid's whole step.
    static QString Text(const TAttrTiles& tiles, const std::function<std::uint8_t(int n)>& shownFlags,
                        const std::vector<int>& selection, int zoom);
};
