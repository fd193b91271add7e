#pragma once
// Little-endian fields: the byte order of BMP headers, pixel rows and the archive's tile count.
#include <cstdint>
#include <vector>

// The N-byte (1 to 4) little-endian value at p.
template <unsigned N>
constexpr std::uint32_t ReadLE(const std::uint8_t* p) {
    static_assert(N >= 1 && N <= 4);
    std::uint32_t value = 0;
    for (unsigned i = 0; i < N; ++i) value |= std::uint32_t(p[i]) << (8 * i);
    return value;
}

// Stores the low N bytes of value at p, lowest first.
template <unsigned N>
constexpr void WriteLE(std::uint8_t* p, std::uint32_t value) {
    static_assert(N >= 1 && N <= 4);
    for (unsigned i = 0; i < N; ++i) p[i] = std::uint8_t(value >> (8 * i));
}

// Appends the low N bytes of value, lowest first.
template <unsigned N>
void AppendLE(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t field[N];
    WriteLE<N>(field, value);
    out.insert(out.end(), field, field + N);
}
