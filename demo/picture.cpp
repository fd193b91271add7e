/*
 * Hands out a non-owning view of bytes with static storage.
 */
#include "picture.h"

namespace {
const std::uint8_t Bytes[] = {
#include "picture.inc"
};
}  // namespace

std::span<const std::uint8_t> PictureBmp() { return Bytes; }
