#pragma once
// The PNG codec: one PNG file from a stream into an image in the form a BMP of the same pixels has
// (pngread.cpp: libspng and ISA-L), and an image out as one PNG file (pngwrite.cpp: libdeflate).
#include <cstddef>
#include <cstdint>

#include "image.h"

class TStream;

// The eight bytes every PNG file starts with.
bool IsPng(const std::uint8_t* head, std::size_t size);

// Reads one PNG from the stream's position (signature included). Palette images keep their table and
// indexes (2-bit ones as 4-bit), grey ones get a grey table (16-bit samples by their high byte), colour
// ones become 24-bit; alpha is dropped and the pixels it covered are counted into nonOpaque. A damaged
// file, or one past the pixel limit, throws TInvalidImage before anything is kept.
TBitmapImage ReadPng(TStream& stream, std::uint64_t* nonOpaque = nullptr);

// Writes the image as a PNG: images with a colour table as palette PNGs with the same table and indexes,
// all others as 8-bit RGB; the resolution goes into pHYs. An empty image writes nothing.
void WritePng(const TBitmapImage& image, TStream& stream);
