#pragma once
// The PNG's row kernels: the writer's filters for 8-bit RGB rows (each row gets the filter that leaves the
// least to compress by the usual measure), and the reader's undoing of them and its turn of RGB into BGR.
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

// Undoes a row's filter (1 sub, 2 up, 3 average, 4 Paeth, anything else none) in place: n bytes, bpp the
// distance the filters look back. prev is the previous row of the pass, unfiltered, or null for its first
// (which the format sees as following a row of zeros). row and prev may be read up to 8 bytes past n.
void UnfilterRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::size_t bpp);

// pixels RGB pixels of 8-bit samples as BGR into dst, which must not overlap src.
void RgbToBgr(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels);
