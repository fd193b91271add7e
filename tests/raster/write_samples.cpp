// Writes BMP files with our writer, each beside a dump of the pixels as we read them, for an
// independent reader to compare (check_written.py).
//   bmp_write_samples OUTDIR
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "bitmap.h"
#include "bmp_bytes.h"
#include "fixture_table.h"

namespace {

// ChannelBits is not used to write the bitmap; it only goes into the sample's manifest line. Name
// is both the file name and the first field there, and since fields are split by spaces it must
// hold none.
struct TSample {
    std::string Name;
    std::array<int, 3> ChannelBits;
};

// The dump starts with row y = 0 and holds red, green and blue bytes per pixel with no row
// padding, so an 11 by 5 bitmap gives exactly 165 bytes.
void Write(const std::string& folder, const TBitmap& bitmap, const TSample& sample, std::ofstream& manifest) {
    bitmap.SaveToFile(folder + "/" + sample.Name);
    std::ofstream rgb(folder + "/" + sample.Name + ".rgb", std::ios::binary);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Pixel(x, y);
            const char bytes[3] = {char(GetRValue(c)), char(GetGValue(c)), char(GetBValue(c))};
            rgb.write(bytes, 3);
        }
    // The last field is the size of the file's info header: 12 bytes for the core form, 40 for the
    // other.
    manifest << sample.Name << ' ' << bitmap.Width() << ' ' << bitmap.Height() << ' ' << sample.ChannelBits[0] << ' '
             << sample.ChannelBits[1] << ' ' << sample.ChannelBits[2] << ' ' << (bitmap.Image().CoreHeader ? 12 : 40)
             << '\n';
}

// A new bitmap of the given depth, its stored values a pattern that touches every bit of a row.
void WriteMade(const std::string& folder, int width, int height, int bitCount, bool core, const TSample& sample,
               std::ofstream& manifest) {
    TBitmap bitmap(width, height, bitCount);
    TBitmapImage& image = bitmap.MutableImage();
    image.CoreHeader = core;
    // span + 1 is a power of two, so the remainder below keeps the low bits: at 8 bits, x = 1, y =
    // 0 gives 0xB1, or 177. Depths from 24 up share one limit, which avoids shifting by 32 and
    // leaves the top byte of a 32-bit pixel zero.
    const std::uint32_t span = bitCount >= 24 ? 0xFFFFFF : (1u << bitCount) - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelValue(x, y, std::uint32_t((x * 2654435761u) ^ (y * 40503u)) % (span + 1));
    Write(folder, bitmap, sample, manifest);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bmp_write_samples OUTDIR\n";
        return 2;
    }
    const std::string folder = argv[1];
    // The folder must already exist, since opening a stream creates no directories. A failed open
    // stays recorded in the stream and turns the exit status to 1 at the end.
    std::ofstream manifest(folder + "/manifest.txt");
    try {
        for (const TFixture& f : Fixtures) {
            TBitmap bitmap;
            bitmap.LoadFromFile(FixturePath(f.Name));
            Write(folder, bitmap, {f.Name, f.ChannelBits}, manifest);
        }
        // BMP rows are padded to four bytes, and these widths mostly need it: 37 pixels at 1 bit
        // take 5 bytes, stored as 8, and 11 pixels at 24 bits take 33, stored as 36. Only the
        // 32-bit rows need none.
        WriteMade(folder, 37, 5, 1, false, {"made1.bmp", Bits888}, manifest);
        WriteMade(folder, 19, 5, 4, false, {"made4.bmp", Bits888}, manifest);
        WriteMade(folder, 19, 5, 8, true, {"made8core.bmp", Bits888}, manifest);
        WriteMade(folder, 21, 5, 1, true, {"made1core.bmp", Bits888}, manifest);
        WriteMade(folder, 11, 5, 16, false, {"made16.bmp", Bits555}, manifest);
        WriteMade(folder, 11, 5, 24, false, {"made24.bmp", Bits888}, manifest);
        WriteMade(folder, 11, 5, 32, false, {"made32.bmp", Bits888}, manifest);
    } catch (const std::exception& e) {
        std::cerr << "bmp_write_samples: " << e.what() << '\n';
        return 1;
    }
    return manifest ? 0 : 1;
}
