/*
 * Reads the bytes as a PNG, writes the resulting image with WritePng, reads that back and compares
 * the two images. An Exception from the first read ends the check normally; once an image has
 * loaded, a refused second read or a difference becomes a TFuzzFinding.
 */
#include <vector>

#include "errors.h"
#include "fuzz_checks.h"
#include "pngcodec.h"
#include "streams.h"

void CheckPng(const std::uint8_t* data, std::size_t size) {
    TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    TBitmapImage image;
    std::uint64_t nonOpaque = 0;
    try {
        image = ReadPng(stream, &nonOpaque);
    } catch (const Exception&) {
        return;
    }
    if (image.Empty()) Finding("a PNG read into an image without pixels");
    // Both factors are widened before multiplying, since the product of two int sides can exceed
    // 32 bits.
    if (nonOpaque > std::uint64_t(image.Width) * std::uint64_t(image.Height))
        Finding("more pixels not opaque than the image has");
    TMemoryStream written;
    WritePng(image, written);
    // Rewound so that ReadPng starts at the first byte written.
    written.SetPosition(0);
    TBitmapImage again;
    try {
        again = ReadPng(written);
    } catch (const Exception& e) {
        Finding("an image read from a PNG writes a PNG that does not read: " + e.Message());
    }
    if (again.Width != image.Width || again.Height != image.Height || again.BitCount != image.BitCount)
        Finding("the size or depth changes through our PNG");
    if (again.XPelsPerMeter != image.XPelsPerMeter || again.YPelsPerMeter != image.YPelsPerMeter)
        Finding("the resolution changes through our PNG");
    // Same stored values, and each reads as the same colour (a short table comes back filled with black).
    if (!again.SameRows(image)) Finding("the pixels change through our PNG");
    if (image.Indexed())
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                if (again.Pixel(x, y) != image.Pixel(x, y)) Finding("a pixel's colour changes through our PNG");
}
