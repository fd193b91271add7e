#pragma once
// The demo's picture: a complete BMP file compiled into the program (picture.bmp, made by
// make_picture.py).
#include <cstdint>
#include <span>

std::span<const std::uint8_t> PictureBmp();
