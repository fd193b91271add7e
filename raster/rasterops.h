#pragma once
// Raster operations: how a source pixel s combines with the destination pixel d in a blit.
#include <cstdint>

enum TRop : std::uint32_t {
    SRCCOPY = 0x00CC0020,     // s
    NOTSRCCOPY = 0x00330008,  // not s
    SRCAND = 0x008800C6,      // s and d
    SRCPAINT = 0x00EE0086,    // s or d
};
