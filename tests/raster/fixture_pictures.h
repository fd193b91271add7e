#pragma once
// The three small pictures the fixtures were made from (fixtures/fixtures.py draws the same ones).
#include <cstdint>

#include "colors.h"

namespace picture {

inline constexpr int Width = 13;  // odd, so every bit depth pads its rows
inline constexpr int Height = 7;

enum class TKind { Full, Sixteen, Two };

// Low three bits set, so a 16-bit writer keeps the top bits however it rounds.
constexpr std::uint8_t C(int k) { return std::uint8_t(8 * k + 7); }

inline TColor Full(int x, int y) {
    if (y == 3 && x >= 2 && x <= 9) return RGB(C(31), C(0), C(16));
    return RGB(C((3 * x + 5 * y) % 32), C((7 * x + 2 * y + 9) % 32), C((x * y + 4 * x + 13) % 32));
}

inline constexpr TColor Palette16[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                         RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                                         RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                                         RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// Even rows in runs of three, odd rows with no two neighbours alike.
inline TColor Sixteen(int x, int y) {
    return y % 2 == 0 ? Palette16[(x / 3 + 5 * y) % 16] : Palette16[(7 * x + y) % 16];
}

inline TColor Two(int x, int y) { return (x + y) % 3 == 0 || x == 12 ? RGB(200, 40, 10) : RGB(10, 90, 220); }

inline TColor At(TKind kind, int x, int y) {
    switch (kind) {
        case TKind::Full:
            return Full(x, y);
        case TKind::Sixteen:
            return Sixteen(x, y);
        default:
            return Two(x, y);
    }
}

}  // namespace picture
