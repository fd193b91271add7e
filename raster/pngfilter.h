#pragma once
// The row filters of the PNG writer, for 8-bit RGB rows: each row gets the filter that leaves the least to
// compress by the usual measure.
#include <cstddef>
#include <cstdint>

#include "image.h"

class TRgbRowFilter {
public:
    // Rows of rowBytes bytes (3 a pixel).
    explicit TRgbRowFilter(std::size_t rowBytes);

    // Writes the row filtered to out: the filter type (0 none, 1 sub, 2 up, 3 average, 4 Paeth), then
    // rowBytes filtered bytes. prev is the row above, or null for the first row. The type is the one whose
    // bytes, read as signed, have the least sum of magnitudes; on a tie the lower type, as libpng picks.
    void Filter(const std::uint8_t* row, const std::uint8_t* prev, std::uint8_t* out);

private:
    std::size_t FBytes;
    TPixelBuffer FZeros;    // the row above the first
    TPixelBuffer FScratch;  // sub, up, average and Paeth, one after the other
};
