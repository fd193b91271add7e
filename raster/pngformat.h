#pragma once
// What the PNG reader and the writer share of the format: the signature and the unit of pHYs.
#include <cstdint>

inline constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
inline constexpr std::uint8_t PhysPerMetre = 1;
