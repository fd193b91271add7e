#pragma once
// The BMP codec: one BMP file from a stream into an image, and an image out as one BMP file.
#include <cstdint>
#include <vector>

#include "image.h"

class TStream;

// Reads one BMP from the stream's position; throws with the message the user sees. No bytes at all
// set empty and give an empty image.
TBitmapImage ReadBmp(TStream& stream, bool& empty);
// Writes one complete BMP file in the image's own depth, uncompressed; an empty image writes nothing.
void WriteBmp(const TBitmapImage& image, TStream& stream);
// The bytes WriteBmp puts before the pixels: file header, info or core header, masks, colour table. Needs
// the image's size and format only, not its pixels.
std::vector<std::uint8_t> BmpHeaders(const TBitmapImage& image);
