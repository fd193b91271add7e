#pragma once
// Building BMP files byte by byte, and reading the committed fixtures.
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

class TBitmap;

// The fields of a hand-made BMP; everything after the headers is given as raw bytes.
struct TBmpFields {
    std::uint32_t HeaderSize = 40;  // 12 writes the OS/2 core header
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    std::uint16_t Planes = 1;
    std::uint16_t BitCount = 24;
    std::uint32_t Compression = 0;
    std::uint32_t SizeImage = 0;
    std::uint32_t ClrUsed = 0;
    std::vector<std::uint32_t> Masks;  // after a header of 40 bytes, inside a longer one
    TBytes Table;
    TBytes Pixels;
};

inline constexpr std::uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitFields = 3;

TBytes BuildBmp(const TBmpFields& bmp);

TBytes ReadFixture(const std::string& name);
std::string FixturePath(const std::string& name);

// LoadFromStream over a memory copy of bytes.
void LoadBytes(TBitmap& bitmap, const TBytes& bytes);
// SaveToStream into memory.
TBytes SaveBytes(const TBitmap& bitmap);
