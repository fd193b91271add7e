#pragma once
// Colours, the named ones the programs use, and a colour-table entry as files store it.
#include <cstdint>

// A colour as the platform writes it: red in the low byte, then green, then blue; top byte zero.
using TColor = std::uint32_t;

constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr std::uint8_t GetRValue(TColor c) { return std::uint8_t(c); }
constexpr std::uint8_t GetGValue(TColor c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t GetBValue(TColor c) { return std::uint8_t(c >> 16); }

inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clWhite = RGB(255, 255, 255);
// The button face of the classic desktop scheme.
inline constexpr TColor clBtnFace = RGB(240, 240, 240);

// One colour-table entry as a BMP file stores it.
struct TRGBQuad {
    std::uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
    TColor Color() const { return RGB(Red, Green, Blue); }
    bool operator==(const TRGBQuad&) const = default;
};
