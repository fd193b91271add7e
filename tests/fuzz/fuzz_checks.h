#pragma once
// The properties the fuzz targets check, one function per target. The fuzz build makes each one a libFuzzer
// entry point; the ordinary tests run them on the committed seeds and on every input a campaign found.
// A check returns normally when the input was handled correctly (also when it was refused with one of our
// own messages) and throws TFuzzFinding, or lets any other exception or signal out, when it was not.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

struct TFuzzFinding : std::logic_error {
    using std::logic_error::logic_error;
};

// Any bytes as a BMP file; a bitmap that loads must save and load again to the same pixels.
void CheckBmp(const std::uint8_t* data, std::size_t size);
// Any bytes as a tile archive, opened as the editor does (terrain, then items); a set that loads must hold
// a sheet that fits its count and must save to an archive that loads back the same.
void CheckArchive(const std::uint8_t* data, std::size_t size);
// Any bytes as a PNG sheet; an image that reads must write a PNG that reads back to the same size, depth,
// resolution, stored values and colours.
void CheckPng(const std::uint8_t* data, std::size_t size);
// The bytes choose two small bitmaps, a position and a key; DrawTransparentBitmap must have exactly its
// pixel-level effect inside the rectangle, change nothing outside it, and leave source and context as they were.
void CheckTransparentBlit(const std::uint8_t* data, std::size_t size);

// The first byte chooses CSV or JSON (bit 0) and the kind (bit 1), the rest is a flag file's text; what the
// reader takes must read back the same when written again in either format.
void CheckFlagFile(const std::uint8_t* data, std::size_t size);

// Fails the check with a message that says what differed.
[[noreturn]] void Finding(const std::string& what);
