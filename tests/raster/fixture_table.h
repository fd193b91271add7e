#pragma once
// Every committed fixture, with what its header says and which picture it holds.
#include <array>
#include <string>

#include "colors.h"
#include "fixture_pictures.h"

struct TFixture {
    const char* Name;
    picture::TKind Picture;
    int BitCount;
    bool BitFields;
    bool Core;
    std::size_t TableSize;
    std::array<int, 3> ChannelBits;  // red, green, blue bits the file keeps
};

inline constexpr std::array<int, 3> Bits888 = {8, 8, 8}, Bits555 = {5, 5, 5}, Bits565 = {5, 6, 5};

inline const TFixture Fixtures[] = {
    {"pal1.bmp", picture::TKind::Two, 1, false, false, 2, Bits888},
    {"pal4.bmp", picture::TKind::Sixteen, 4, false, false, 16, Bits888},
    {"pal8.bmp", picture::TKind::Full, 8, false, false, 256, Bits888},
    {"rle4.bmp", picture::TKind::Sixteen, 4, false, false, 16, Bits888},
    {"rle8.bmp", picture::TKind::Full, 8, false, false, 256, Bits888},
    {"rgb555.bmp", picture::TKind::Full, 16, false, false, 0, Bits555},
    {"bf565.bmp", picture::TKind::Full, 16, true, false, 0, Bits565},
    {"v5_bf565.bmp", picture::TKind::Full, 16, true, false, 0, Bits565},
    {"rgb24.bmp", picture::TKind::Full, 24, false, false, 0, Bits888},
    {"v5_rgb24.bmp", picture::TKind::Full, 24, false, false, 0, Bits888},
    {"topdown24.bmp", picture::TKind::Full, 24, false, false, 0, Bits888},
    {"rgb32.bmp", picture::TKind::Full, 32, false, false, 0, Bits888},
    {"v5_bf32.bmp", picture::TKind::Full, 32, true, false, 0, Bits888},
    {"core4.bmp", picture::TKind::Sixteen, 4, false, true, 16, Bits888},
    {"core24.bmp", picture::TKind::Full, 24, false, true, 0, Bits888},
};

// An n-bit value's bit pattern repeated to fill 8 bits.
inline std::uint8_t Widen(unsigned value, int bits) {
    unsigned out = 0;
    for (int i = 0; i < 8; ++i) out = out << 1 | ((value >> (bits - 1 - i % bits)) & 1);
    return std::uint8_t(out);
}

// A colour as a file with these channel widths keeps it and a reader widens it back.
inline TColor ThroughChannels(TColor color, const std::array<int, 3>& bits) {
    return RGB(Widen(GetRValue(color) >> (8 - bits[0]), bits[0]), Widen(GetGValue(color) >> (8 - bits[1]), bits[1]),
               Widen(GetBValue(color) >> (8 - bits[2]), bits[2]));
}

// A file name as a test name: "pal4.bmp" gives "pal4".
inline std::string FixtureTestName(const std::string& file) { return file.substr(0, file.find('.')); }
