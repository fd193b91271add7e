#pragma once
// Bitmaps kept in their own pixel format, with BMP reading and writing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "colors.h"

class TCanvas;
class TStream;

// Largest pixel buffer (or colour table) a file may ask for; a 32-bit original could never hold more.
// The fuzzing build lowers it so that each input runs fast.
#ifndef KORRABIN_MAX_PIXEL_BYTES
#define KORRABIN_MAX_PIXEL_BYTES (std::uint64_t(1) << 30)
#endif
inline constexpr std::uint64_t MaxPixelBytes = KORRABIN_MAX_PIXEL_BYTES;

// The pixels of one bitmap in its own format: rows top-down, each padded to 4 bytes as in a BMP file.
// This is also what the drawing layer's bitmap handles point at.
struct TBitmapImage {
    int Width = 0;
    int Height = 0;
    int BitCount = 24;                   // 1, 4, 8, 16, 24 or 32
    bool BitFields = false;              // written with bit-field compression (16 and 32 bits)
    std::uint32_t Masks[3] = {0, 0, 0};  // red, green, blue masks of 16- and 32-bit pixels
    bool CoreHeader = false;             // came with the 12-byte OS/2 core header, and is written so
    std::vector<TRGBQuad> Colors;        // colour table (1, 4 and 8 bits; optional for deeper ones)
    std::vector<std::uint8_t> Bits;      // Stride() * Height bytes
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    std::uint32_t ClrImportant = 0;
    // What the header of the file it was read from said, for reports only (the writer goes by CoreHeader
    // and BitFields): the header's size (12 core, 40 info, 108, 124 ...) and its compression (BI_RGB 0,
    // BI_RLE8 1, BI_RLE4 2, BI_BITFIELDS 3). Both 0 for an image not read from a file.
    std::uint32_t FileHeaderSize = 0;
    std::uint32_t FileCompression = 0;

    // Bytes per row, padded to a multiple of 4.
    static std::size_t StrideFor(int width, int bitCount);
    std::size_t Stride() const { return StrideFor(Width, BitCount); }
    bool Empty() const { return Width == 0 || Height == 0; }
    bool Indexed() const { return BitCount <= 8; }

    std::uint8_t* ScanLine(int y) { return Bits.data() + std::size_t(y) * Stride(); }
    const std::uint8_t* ScanLine(int y) const { return Bits.data() + std::size_t(y) * Stride(); }

    // The stored value of a pixel: a table index, or the packed 16/24/32-bit word.
    std::uint32_t PixelValue(int x, int y) const;
    void SetPixelValue(int x, int y, std::uint32_t value);

    // A stored value as a colour: through the table (an index beyond it is black) or the masks
    // (a narrower channel widens by repeating its top bits, a wider one keeps its top 8, no mask gives 0).
    TColor ValueToColor(std::uint32_t value) const;
    // The value that stands for a colour: the nearest table entry (the first on a tie) or the packed word.
    std::uint32_t ColorToValue(TColor color) const;

    TColor Pixel(int x, int y) const { return ValueToColor(PixelValue(x, y)); }
    void SetPixel(int x, int y, TColor color) { SetPixelValue(x, y, ColorToValue(color)); }

    // Sets the format for a new, blank image: masks and table as a plain BMP of that depth has them
    // (for 1, 4 and 8 bits a grey ramp table), every pixel 0.
    void Reset(int width, int height, int bitCount);
    // Keeps the top-left; new columns and rows are white. Fails with "Out of memory" past the limit.
    void Resize(int width, int height);
};

// The bitmap object the tile sheet and the demo draw with. Copies made by Assign share the pixels until
// one side changes them.
class TBitmap {
public:
    TBitmap();  // empty, 0 x 0, 24 bits per pixel
    TBitmap(int width, int height, int bitCount);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FImage->Width; }
    int Height() const { return FImage->Height; }
    int BitCount() const { return FImage->BitCount; }
    bool Empty() const { return FImage->Empty(); }
    const std::vector<TRGBQuad>& Colors() const { return FImage->Colors; }
    TColor Pixel(int x, int y) const { return FImage->Pixel(x, y); }

    const TBitmapImage& Image() const { return *FImage; }
    // For changing pixels: first gives this bitmap its own copy when the pixels are shared.
    TBitmapImage& MutableImage();

    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);

    // Reads one BMP from the stream's position to its end, replacing the content only on success.
    // No bytes left makes the bitmap empty.
    void LoadFromStream(TStream& stream);
    // Writes one complete BMP file; an empty bitmap writes nothing.
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    // Shares source's pixels and takes over its transparency settings.
    void Assign(const TBitmap& source);

    // Transparent drawing: with no colour chosen, the key is the bottom-left pixel (white when empty
    // or monochrome).
    bool Transparent = false;
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);
    void SetTransparentColorAuto();

    // The canvas that draws into this bitmap, made on first use.
    TCanvas& Canvas();
    // The drawing layer's handle (HBITMAP) of these pixels: first takes them out of the canvas's device
    // context and, when they are shared, gives this bitmap a private copy, so nothing drawn through the
    // handle reaches another bitmap.
    TBitmapImage* Handle();

private:
    // Takes the pixels out of the canvas's device context before FImage points elsewhere.
    void FreeContext();

    std::shared_ptr<TBitmapImage> FImage;
    bool FTransparentAuto = true;
    TColor FTransparentColor = 0;
    std::unique_ptr<TCanvas> FCanvas;  // declared last: its device context lets go before the pixels die
};
