#pragma once
// Bytes for the tests: little-endian fields and whole files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

void AppendLe16(TBytes& out, std::uint32_t value);
void AppendLe32(TBytes& out, std::uint32_t value);
std::uint16_t GetLe16(const TBytes& data, std::size_t at);
std::uint32_t GetLe32(const TBytes& data, std::size_t at);
void PutLe32(TBytes& data, std::size_t at, std::uint32_t value);
// Four bytes, little-endian.
TBytes Le32(std::int32_t value);

// The whole file; throws std::runtime_error when it cannot be read or written.
TBytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const TBytes& bytes);
