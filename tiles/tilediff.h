#pragma once
// Which tiles of a sheet differ from those of another by the colours they show, whatever either's format.
#include <cstdint>
#include <vector>

#include "image.h"

// For each of the after sheet's count tiles: true when the tile shows other colours than the same tile of
// the before sheet, or lies past its countBefore tiles.
std::vector<bool> ChangedTiles(const TBitmapImage& before, std::int32_t countBefore, const TBitmapImage& after,
                               std::int32_t countAfter);
