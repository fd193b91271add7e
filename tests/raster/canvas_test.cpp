// TBitmap's sharing, handle and transparent colour, and the canvas that draws into it.
#include <gtest/gtest.h>

#include "canvas.h"
#include "draw_helpers.h"
#include "streams.h"

namespace {

const TColor Red = RGB(200, 0, 0), Blue = RGB(0, 0, 200), Green = RGB(0, 200, 0);

// 4 x 3, 24 bits: red ground with a blue pixel at (1, 1) and a green one at (2, 1).
void PaintFigure(TBitmap& bitmap) {
    Paint(bitmap, [](int x, int y) { return y == 1 && x == 1 ? Blue : y == 1 && x == 2 ? Green : Red; });
}

TEST(BitmapSharing, AssignSharesThePixelsAndTakesOverTheTransparencySettings) {
    TBitmap a(4, 3, 24);
    PaintFigure(a);
    a.Transparent = true;
    a.SetTransparentColor(Green);
    TBitmap b;
    b.Assign(a);
    // Compares addresses, not contents: after Assign both bitmaps must use one image.
    EXPECT_EQ(&b.Image(), &a.Image());
    EXPECT_TRUE(b.Transparent);
    EXPECT_EQ(b.TransparentColor(), Green);

    // b holds Green from the first Assign, so the second one has to replace a chosen colour with
    // the automatic rule. Red is then read from pixel (0, 2).
    a.SetTransparentColorAuto();
    b.Assign(a);
    EXPECT_EQ(b.TransparentColor(), Red) << "automatic again: the bottom-left pixel";
}

TEST(BitmapSharing, HandleGivesASharedBitmapAPrivateCopyOfTheSameFormat) {
    TBitmap original(5, 2, 8);
    original.MutableImage().Colors = PictureTable();
    original.MutableImage().SetPixelValue(4, 1, 5);
    TBitmap copy;
    copy.Assign(original);

    HBITMAP handle = copy.Handle();
    EXPECT_NE(handle, &original.Image());
    EXPECT_EQ(handle, &copy.Image());
    EXPECT_EQ(handle->Width, 5);
    EXPECT_EQ(handle->Height, 2);
    EXPECT_EQ(handle->BitCount, 8);
    EXPECT_EQ(handle->Colors, PictureTable());
    EXPECT_EQ(handle->Bits, original.Image().Bits);

    // Writes straight into the image, with no TBitmap method in between that could still separate
    // the two, so Handle() must have made the copy already.
    handle->SetPixelValue(0, 0, 4);
    EXPECT_EQ(original.Image().PixelValue(0, 0), 0u) << "nothing written through the handle reaches the original";
    EXPECT_EQ(copy.Handle(), handle) << "a private copy is not copied again";
}

TEST(BitmapSharing, HandleTakesThePixelsOutOfTheCanvas) {
    TBitmap bitmap(2, 2, 24);
    HDC canvasDC = bitmap.Canvas().Handle();
    EXPECT_EQ(GetCurrentBitmap(canvasDC), &bitmap.Image());

    // A bitmap can be in one context at a time, so Handle() has to take the image out of the
    // canvas context first; otherwise the SelectObject below would return null.
    HBITMAP handle = bitmap.Handle();
    EXPECT_NE(GetCurrentBitmap(canvasDC), handle);
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(other, handle);
    EXPECT_NE(old, nullptr) << "the handle can go into another context";
    // Frees the image again, so that the canvas can select it in the last check.
    SelectObject(other, old);
    DeleteDC(other);

    EXPECT_EQ(GetCurrentBitmap(bitmap.Canvas().Handle()), handle) << "the canvas takes them back when asked";
}

// A canvas must never hold pixels its bitmap has given up: they may be freed, or belong to another bitmap.
TEST(BitmapSharing, TheCanvasLetsGoOfPixelsItsBitmapGivesUp) {
    TBitmap blueBitmap(4, 3, 24);
    Paint(blueBitmap, [](int, int) { return Blue; });
    TMemoryStream bmp;
    blueBitmap.SaveToStream(bmp);

    // Three ways to make a bitmap leave its current image. The last works only because keeper
    // shares the image by then: asking for a writable one makes a private copy.
    const std::pair<const char*, std::function<void(TBitmap&)>> ways[] = {
        {"Assign", [&](TBitmap& b) { b.Assign(blueBitmap); }},
        {"LoadFromStream",
         [&](TBitmap& b) {
             // The reader must start at the first byte of the file saved above, whatever position
             // the stream was left at.
             bmp.SetPosition(0);
             b.LoadFromStream(bmp);
         }},
        {"a private copy", [](TBitmap& b) { b.MutableImage(); }},
    };
    for (const auto& [name, giveUp] : ways) {
        TBitmap bitmap(4, 3, 24);
        PaintFigure(bitmap);
        // Asking for the context makes the canvas select the current pixels, so they are in use
        // before they are given up.
        HDC canvasDC = bitmap.Canvas().Handle();
        TBitmap keeper;  // keeps the old pixels alive, so we can see who holds them
        keeper.Assign(bitmap);

        giveUp(bitmap);
        // By now keeper alone owns the old image, so Handle() returns that image itself. A fresh
        // copy here would let the checks below pass without proving anything.
        HBITMAP old = keeper.Handle();
        EXPECT_NE(GetCurrentBitmap(canvasDC), old) << name;
        HDC other = CreateCompatibleDC(nullptr);
        EXPECT_NE(SelectObject(other, old), nullptr) << name << ": the old pixels are free to select";
        // Nothing is selected back first: deleting a context releases the bitmap it holds.
        DeleteDC(other);

        // Drawing goes on into the bitmap's new pixels and nowhere else.
        bitmap.Canvas().BrushColor = Green;
        // Tries both ways of drawing: FillRect colours (0, 0) through the canvas, then BitBlt
        // copies that pixel to (3, 2) through the raw context.
        bitmap.Canvas().FillRect({0, 0, 1, 1});
        BitBlt(bitmap.Canvas().Handle(), 3, 2, 1, 1, bitmap.Canvas().Handle(), 0, 0, SRCCOPY);
        EXPECT_EQ(bitmap.Pixel(0, 0), Green) << name;
        EXPECT_EQ(bitmap.Pixel(3, 2), Green) << name;
        EXPECT_EQ(keeper.Pixel(0, 0), Red) << name;
        EXPECT_EQ(keeper.Pixel(3, 2), Red) << name;
        // After Assign the bitmap shares its image with blueBitmap, so drawing must have separated
        // the two before the first pixel changed.
        EXPECT_EQ(blueBitmap.Pixel(0, 0), Blue) << name;
    }
}

TEST(BitmapSharing, DrawingIntoASharedBitmapLeavesTheOtherAlone) {
    TBitmap original(4, 3, 24);
    PaintFigure(original);
    const auto before = Colors(original);
    TBitmap copy;
    copy.Assign(original);

    copy.Canvas().BrushColor = Blue;
    copy.Canvas().FillRect({0, 0, 2, 2});
    EXPECT_EQ(Colors(original), before);
    EXPECT_EQ(copy.Pixel(0, 0), Blue);

    TBitmap another;
    another.Assign(original);
    TBitmap black(4, 3, 24);
    // BitBlt receives just a context and cannot know that the pixels are shared, so the split from
    // original has to happen when the canvas hands out its context.
    HDC dc = another.Canvas().Handle();
    HDC blackDC = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(blackDC, black.Handle());
    BitBlt(dc, 0, 0, 4, 3, blackDC, 0, 0, SRCCOPY);
    SelectObject(blackDC, old);
    DeleteDC(blackDC);
    EXPECT_EQ(Colors(original), before);
    EXPECT_EQ(another.Pixel(3, 2), clBlack);
}

TEST(TransparentColor, AutomaticIsTheBottomLeftPixelAndWhiteForMonochrome) {
    struct Case {
        const char* name;
        int bitCount;
        TColor bottomLeft;
        TColor expected;
    } cases[] = {
        {"24 bits", 24, RGB(1, 2, 3), RGB(1, 2, 3)},
        {"32 bits", 32, RGB(132, 0, 0), RGB(132, 0, 0)},
        {"8 bits", 8, RGB(132, 0, 0), RGB(132, 0, 0)},
        {"monochrome", 1, clBlack, clWhite},
    };
    for (const Case& c : cases) {
        TBitmap bitmap(3, 2, c.bitCount);
        if (c.bitCount == 8) bitmap.MutableImage().Colors = PictureTable();
        // All other pixels are black, so reading the wrong corner would show. The monochrome case
        // is black throughout, which means its white cannot come from a pixel.
        Paint(bitmap, [&](int x, int y) { return x == 0 && y == 1 ? c.bottomLeft : clBlack; });
        EXPECT_EQ(bitmap.TransparentColor(), c.expected) << c.name;
    }
    TBitmap empty;
    // Without pixels there is no corner to read, and the answer falls back to white.
    EXPECT_EQ(empty.TransparentColor(), clWhite);

    TBitmap chosen(3, 2, 24);
    chosen.SetTransparentColor(Blue);
    EXPECT_EQ(chosen.TransparentColor(), Blue);
    chosen.SetTransparentColorAuto();
    EXPECT_EQ(chosen.TransparentColor(), clBlack);
}

TEST(Canvas, FillRectUsesTheBrushClippedToTheBitmap) {
    TBitmap bitmap(4, 3, 24);
    PaintFigure(bitmap);
    TCanvas& canvas = bitmap.Canvas();
    EXPECT_EQ(canvas.BrushColor, clWhite);
    const TRect clip = canvas.ClipRect();
    EXPECT_EQ(clip.Left, 0);
    EXPECT_EQ(clip.Top, 0);
    EXPECT_EQ(clip.Right, 4);
    EXPECT_EQ(clip.Bottom, 3);

    canvas.BrushColor = Green;
    // Right and bottom are exclusive. Clipped to 4 x 3, the rectangle keeps columns 0 and 1 of row
    // 2, so two pixels turn green.
    canvas.FillRect({-5, 2, 2, 9});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), y == 2 && x < 2    ? Green
                                          : y == 1 && x == 1 ? Blue
                                          : y == 1 && x == 2 ? Green
                                                             : Red)
                << x << "," << y;

    TBitmap table(2, 1, 8);
    table.MutableImage().Colors = PictureTable();
    table.Canvas().BrushColor = clBtnFace;
    table.Canvas().FillRect(table.Canvas().ClipRect());
    EXPECT_EQ(table.Image().PixelValue(1, 0), 6u) << "the nearest entry: the first white";
}

TEST(Canvas, DrawCopiesOpaqueOrLeavesTheTransparentColour) {
    TBitmap figure(4, 3, 24);
    PaintFigure(figure);
    TBitmap original;  // the figure is drawn through a shared copy, as the demo does
    original.Assign(figure);
    const auto before = Colors(figure);

    const TColor ground = RGB(9, 9, 9);
    // The last two positions hang over the edges of the 5 x 4 target. At (3, -1) columns 0 and 1
    // of rows 1 and 2 of the figure remain; at (-2, 1) columns 2 and 3 of its three rows do.
    struct Case {
        bool transparent;
        int x, y;
    } cases[] = {{false, 0, 0}, {true, 0, 0}, {false, 3, -1}, {true, -2, 1}};
    for (const Case& c : cases) {
        TBitmap target(5, 4, 32);
        Paint(target, [&](int, int) { return ground; });
        figure.Transparent = c.transparent;
        target.Canvas().Draw(c.x, c.y, figure);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                const int i = x - c.x, j = y - c.y;
                const bool inside = i >= 0 && i < 4 && j >= 0 && j < 3;
                const TColor s = inside ? original.Pixel(i, j) : ground;
                // Red is the automatic transparent colour here, taken from the figure's pixel (0,
                // 2), so a transparent draw leaves the ground wherever the source is red.
                const TColor expected = inside && !(c.transparent && s == Red) ? s : ground;
                EXPECT_EQ(target.Pixel(x, y), expected) << (c.transparent ? "transparent" : "opaque") << " at " << c.x
                                                        << "," << c.y << "; " << x << "," << y;
            }
        }
        // Drawing must leave its source unchanged, both in the figure and in the bitmap that
        // shares its pixels.
        EXPECT_EQ(Colors(original), before);
        EXPECT_EQ(Colors(figure), before);
    }
}

TEST(Canvas, ReportsChangesFromFillAndDrawButNotFromBlits) {
    TBitmap bitmap(2, 2, 24), other(2, 2, 24);
    int changes = 0;
    bitmap.Canvas().OnChange = [&] { ++changes; };
    bitmap.Canvas().FillRect({0, 0, 1, 1});
    EXPECT_EQ(changes, 1);
    bitmap.Canvas().Draw(0, 0, other);
    EXPECT_EQ(changes, 2);
    // Neither fetching the context nor blitting through it notifies the canvas, so code that draws
    // this way gets no OnChange call.
    BitBlt(bitmap.Canvas().Handle(), 0, 0, 2, 2, bitmap.Canvas().Handle(), 1, 1, SRCCOPY);
    EXPECT_EQ(changes, 2);
}

}  // namespace
