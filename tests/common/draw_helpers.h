#pragma once
// Small fixtures for the drawing tests: painted bitmaps, their colours, and surfaces (a bitmap selected
// into a device context of its own).
#include <functional>
#include <memory>
#include <vector>

#include "bitmap.h"
#include "gdi.h"

using TPaint = std::function<TColor(int x, int y)>;

inline void Paint(TBitmap& bitmap, const TPaint& paint) {
    TBitmapImage& image = bitmap.MutableImage();
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) image.SetPixel(x, y, paint(x, y));
}

// Every pixel's colour, row by row.
inline std::vector<TColor> Colors(const TBitmapImage& image) {
    std::vector<TColor> colors;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) colors.push_back(image.Pixel(x, y));
    return colors;
}
inline std::vector<TColor> Colors(const TBitmap& bitmap) { return Colors(bitmap.Image()); }

// A bitmap selected into a context of its own for the length of a test: a TBitmap of some depth, or a
// monochrome bitmap from CreateBitmap.
class TSurface {
public:
    TSurface(int width, int height, int bitCount) : FBitmap(std::make_unique<TBitmap>(width, height, bitCount)) {
        FOld = SelectObject(DC, FBitmap->Handle());
    }
    static std::unique_ptr<TSurface> Mono(int width, int height) {
        return std::unique_ptr<TSurface>(new TSurface(CreateBitmap(width, height, 1, 1, nullptr)));
    }
    ~TSurface() {
        SelectObject(DC, FOld);
        if (FMono) DeleteObject(FMono);
        DeleteDC(DC);
    }
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    TBitmapImage& Image() { return *GetCurrentBitmap(DC); }
    void Paint(const TPaint& paint) {
        for (int y = 0; y < Image().Height; ++y)
            for (int x = 0; x < Image().Width; ++x) Image().SetPixel(x, y, paint(x, y));
    }

    const HDC DC = CreateCompatibleDC(nullptr);

private:
    explicit TSurface(HBITMAP mono) : FMono(mono) { FOld = SelectObject(DC, FMono); }
    std::unique_ptr<TBitmap> FBitmap;
    HBITMAP FMono = nullptr;
    HGDIOBJ FOld = nullptr;
};

// The demo picture's colours: the table the nine-step button works on.
inline const std::vector<TRGBQuad>& PictureTable() {
    static const std::vector<TRGBQuad> table = [] {
        std::vector<TRGBQuad> t = {{0, 0, 0, 0},   {33, 206, 0, 0}, {255, 24, 57, 0},
                                   {0, 0, 132, 0}, {0, 24, 255, 0}, {107, 214, 255, 0}};
        t.resize(256, {255, 255, 255, 0});
        return t;
    }();
    return table;
}
