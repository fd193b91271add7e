/*
 * Builds and reads little-endian fields in byte vectors and moves whole files to and from disk.
 * The 32-bit append and read are made of two 16-bit ones, low half first, while PutLe32 shifts out
 * its bytes itself.
 */
#include "bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

void AppendLe16(TBytes& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void AppendLe32(TBytes& out, std::uint32_t value) {
    AppendLe16(out, value & 0xFFFF);
    AppendLe16(out, value >> 16);
}

// at() throws std::out_of_range for a field that runs past the end. Bytes 34 12 (hex) give 0x34 |
// 0x12 << 8 = 0x1234.
std::uint16_t GetLe16(const TBytes& data, std::size_t at) { return std::uint16_t(data.at(at) | data.at(at + 1) << 8); }

std::uint32_t GetLe32(const TBytes& data, std::size_t at) {
    return std::uint32_t(GetLe16(data, at)) | std::uint32_t(GetLe16(data, at + 2)) << 16;
}

// Overwrites bytes that must already be there; it never grows data.
void PutLe32(TBytes& data, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) data.at(at + std::size_t(i)) = std::uint8_t(value >> (8 * i));
}

TBytes Le32(std::int32_t value) {
    TBytes out;
    AppendLe32(out, std::uint32_t(value));
    return out;
}

TBytes ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return TBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const TBytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}
