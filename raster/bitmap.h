#pragma once
// The bitmap object: pixels in their own format (image.h), read from and written to BMP files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "colors.h"
#include "image.h"

class TCanvas;
class TStream;

// Frees a canvas where TCanvas is known (canvas.cpp), so that the bitmap's own code needs nothing of it.
struct TCanvasFree {
    void operator()(TCanvas* canvas) const;
};

// What a file said beyond the pixels it gave, for tools that report what an import changed.
struct TReadFacts {
    bool Png = false;
    int Width = 0, Height = 0;    // the picture's own size
    std::uint64_t NonOpaque = 0;  // pixels whose alpha was dropped (PNG only)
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
    // A BMP or a PNG, told apart by the file's first bytes; facts, when given, say what the file held.
    void LoadFromFile(const std::string& path, TReadFacts* facts = nullptr);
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
    void Replace(std::shared_ptr<TBitmapImage> image);

    std::shared_ptr<TBitmapImage> FImage;
    bool FTransparentAuto = true;
    TColor FTransparentColor = 0;
    std::unique_ptr<TCanvas, TCanvasFree> FCanvas;  // declared last: its device context lets go before the pixels die
};
