#pragma once
// Building PNG files byte by byte, with zlib: every colour type, depth and chunk a sheet may come with,
// interlaced or not, and the damaged forms a reader must refuse.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bytes.h"

struct TPngFields {
    std::uint32_t Width = 1;
    std::uint32_t Height = 1;
    std::uint8_t Depth = 8;
    std::uint8_t ColorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    bool Interlaced = false;
    // Sample s (0 .. channels - 1) of pixel (x, y), at most Depth bits.
    std::function<std::uint32_t(std::uint32_t x, std::uint32_t y, int s)> Sample;
    TBytes Plte;                  // r, g, b per entry
    TBytes Trns;                  // the tRNS chunk's data, when not empty
    TBytes Before;                // whole chunks between IHDR and IDAT (made with PngChunk)
    TBytes After;                 // whole chunks between IDAT and IEND
    bool EndlessDeflate = false;  // the zlib stream never gets its final block
    std::size_t Overflow = 0;     // bytes the zlib stream holds past the image's data
    bool BadChecksum = false;     // the zlib stream's Adler-32 does not fit its data
    int Filters = 1;              // row j of pass k gets filter type (j + k) % Filters (6 gives one PNG lacks)
    std::size_t IdatSize = 0;     // when not 0, the zlib stream split over IDAT chunks of this size, an empty one first
};

// The fields every PNG needs; the rest keep their defaults.
TPngFields PngOf(std::uint32_t width, std::uint32_t height, std::uint8_t colorType, std::uint8_t depth,
                 std::function<std::uint32_t(std::uint32_t x, std::uint32_t y, int s)> sample);
int PngChannels(std::uint8_t colorType);
TBytes PngChunk(const std::string& type, const TBytes& data);
TBytes Be32(std::uint32_t value);
TBytes BuildPng(const TPngFields& png);
// The filter-free scanlines of the image (no filter bytes), each pass of an interlaced one in turn.
TBytes PngScanlines(const TPngFields& png);
