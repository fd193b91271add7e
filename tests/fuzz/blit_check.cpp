#include <string>
#include <vector>

#include "Unit1.h"
#include "bitmap.h"
#include "canvas.h"
#include "draw_helpers.h"
#include "fuzz_checks.h"
#include "gdi.h"

namespace {

// The input read front to back; past its end every byte is 0.
class TInput {
public:
    TInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    std::uint8_t Byte() { return FPosition < FSize ? FData[FPosition++] : 0; }
    // Bytes taken one statement at a time: the order of a call's arguments is the compiler's choice, and
    // an input must mean the same in every build.
    std::uint32_t Word() {
        std::uint32_t word = 0;
        for (int shift = 0; shift < 32; shift += 8) word |= std::uint32_t(Byte()) << shift;
        return word;
    }
    // lo .. hi, a range of at most 256 values.
    int Int(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
    TColor Color() { return Word() & 0xFFFFFFu; }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPosition = 0;
};

TColor Held(const TBitmapImage& image, TColor color) { return image.ValueToColor(image.ColorToValue(color)); }

// Any stored values: table indexes past the table's end and the unused bits of 16- and 32-bit words too.
void Fill(TBitmapImage& image, TInput& in) {
    const std::uint32_t mask = image.BitCount == 32 ? 0xFFFFFFFFu : (1u << image.BitCount) - 1;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) image.SetPixelValue(x, y, in.Word() & mask);
}

void RandomFormat(TBitmapImage& image, TInput& in) {
    if (image.Indexed()) {
        image.Colors.resize(std::size_t(in.Byte()) % image.Colors.size() + 1);
        for (TRGBQuad& entry : image.Colors) entry = {in.Byte(), in.Byte(), in.Byte(), 0};
    } else if (image.BitCount == 16 && in.Byte() % 2) {
        image.BitFields = true;
        image.Masks[0] = 0xF800, image.Masks[1] = 0x07E0, image.Masks[2] = 0x001F;
    }
}

std::string At(int x, int y) { return " at " + std::to_string(x) + "," + std::to_string(y); }

}  // namespace

void CheckTransparentBlit(const std::uint8_t* data, std::size_t size) {
    TInput in(data, size);
    static const int sourceDepths[] = {1, 4, 8, 16, 24, 32}, destDepths[] = {16, 24, 32};
    const int srcW = in.Int(1, 6), srcH = in.Int(1, 6), srcBits = sourceDepths[in.Int(0, 5)];
    TBitmap src(srcW, srcH, srcBits);
    RandomFormat(src.MutableImage(), in);
    Fill(src.MutableImage(), in);
    const int dstW = in.Int(1, 12), dstH = in.Int(1, 12), dstBits = destDepths[in.Int(0, 2)];
    TBitmap dest(dstW, dstH, dstBits);
    RandomFormat(dest.MutableImage(), in);
    Fill(dest.MutableImage(), in);
    const int X = in.Int(-8, 14), Y = in.Int(-8, 14);
    // Mostly a colour the source has, so that key pixels are common.
    const std::uint8_t pick = in.Byte();
    const TColor key = pick % 4 ? src.Pixel(pick % srcW, pick / srcW % srcH) : in.Color();

    HDC destDC = dest.Canvas().Handle();
    const TColor text = in.Color(), background = in.Color();
    // Each side's row order, as a made bitmap or one read from a bottom-up file keeps them. Read last, so that
    // inputs found before it still mean what they meant (past the end, both top row first).
    const std::uint8_t order = in.Byte();
    src.MutableImage().BottomUp = order & 1;
    GetCurrentBitmap(destDC)->BottomUp = order & 2;  // the image the context holds, left where it is
    SetTextColor(destDC, text);
    SetBkColor(destDC, background);
    const HBITMAP destBitmap = GetCurrentBitmap(destDC);
    const std::size_t objects = GdiObjectCount();
    const auto srcBefore = Colors(src.Image()), destBefore = Colors(dest.Image());
    const TColor heldKey = Held(src.Image(), key);

    DrawTransparentBitmap(destDC, src.Handle(), X, Y, key);

    const TBitmapImage &s = src.Image(), &d = dest.Image();
    // Step 6 rewrites the source in its own format: black at key pixels, each other pixel as it is. A table
    // without black holds neither black nor the black of an index past its end, so there the composite
    // shows the nearest entry instead; such pixels are left out (the demo's table has black).
    const bool holdsBlack = Held(s, clBlack) == clBlack;
    for (int y = 0; y < dstH; ++y)
        for (int x = 0; x < dstW; ++x) {
            const int i = x - X, j = y - Y;
            const TColor before = destBefore[std::size_t(y * dstW + x)], now = d.Pixel(x, y);
            if (i < 0 || i >= srcW || j < 0 || j >= srcH) {
                if (now != before) Finding("a pixel outside the rectangle changed" + At(x, y));
                continue;
            }
            const TColor pixel = srcBefore[std::size_t(j * srcW + i)];
            if (!holdsBlack && (pixel == heldKey || Held(s, pixel) != pixel)) continue;
            if (pixel == heldKey && now != before) Finding("the background changed under a key pixel" + At(x, y));
            if (pixel != heldKey && now != Held(d, pixel)) Finding("a source pixel did not land" + At(x, y));
        }
    // The source comes back as it was, or as the destination's format holds it (the save bitmap has that).
    for (int y = 0; y < srcH; ++y)
        for (int x = 0; x < srcW; ++x) {
            const TColor was = srcBefore[std::size_t(y * srcW + x)], now = s.Pixel(x, y);
            if (now != was && now != Held(s, Held(d, was)))
                Finding("the source did not get its pixels back" + At(x, y));
        }
    if (GetTextColor(destDC) != text || GetBkColor(destDC) != background || GetCurrentBitmap(destDC) != destBitmap)
        Finding("the destination context was changed");
    if (GdiObjectCount() != objects) Finding("a working context or bitmap was left behind");
    HDC other = CreateCompatibleDC(nullptr);
    const bool released = SelectObject(other, src.Handle()) != nullptr;
    DeleteDC(other);
    if (!released) Finding("a context still holds the source");
}
