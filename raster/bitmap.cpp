/*
 * Holds a bitmap's pixels through a shared pointer, so that assigning one bitmap to another copies
 * no pixels; the copy is made when one of them asks for pixels it may change. Loading decodes into
 * a new image and swaps it in at the end, so a failed read leaves the old content. Wherever the
 * pointer is about to change, the canvas's context is released first. Running out of memory while
 * resizing or loading is reported as the program's own Exception.
 */
#include "bitmap.h"

#include <new>

#include "bmpcodec.h"
#include "errors.h"
#include "pngcodec.h"
#include "streams.h"

TBitmap::TBitmap() : FImage(std::make_shared<TBitmapImage>()) {}

TBitmap::TBitmap(int width, int height, int bitCount) : TBitmap() { FImage->Reset(width, height, bitCount); }

TBitmap::~TBitmap() = default;

// What TBitmap does with its canvas (Canvas, FreeContext) is in canvas.cpp, beside TCanvas.

TBitmapImage& TBitmap::MutableImage() {
    // A count above 1 means another bitmap holds these pixels too. The other one keeps the old
    // image and this one goes on with the copy.
    if (FImage.use_count() > 1) {
        FreeContext();
        FImage = std::make_shared<TBitmapImage>(*FImage);
    }
    return *FImage;
}

void TBitmap::SetWidth(int width) { SetSize(width, Height()); }
void TBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TBitmap::SetSize(int width, int height) {
    // An unchanged size returns before MutableImage, so shared pixels stay shared.
    if (width == Width() && height == Height()) return;
    try {
        MutableImage().Resize(width, height);
    } catch (const std::bad_alloc&) {
        throw Exception(SOutOfMemory);
    }
}

void TBitmap::LoadFromStream(TStream& stream) {
    bool empty = false;
    try {
        auto image = std::make_shared<TBitmapImage>(ReadBmp(stream, empty));
        if (empty) {
            // No bytes: an empty bitmap of the same format (without a copy of the old pixels).
            const TBitmapImage& old = *FImage;
            *image = {0,
                      0,
                      old.BitCount,
                      old.BitFields,
                      {old.Masks[0], old.Masks[1], old.Masks[2]},
                      old.CoreHeader,
                      old.Colors,
                      {},
                      false,
                      old.XPelsPerMeter,
                      old.YPelsPerMeter,
                      old.ClrImportant,
                      old.FileHeaderSize,
                      old.FileCompression,
                      0};
        }
        Replace(std::move(image));
    } catch (const std::bad_alloc&) {
        throw Exception(SOutOfMemory);
    }
}

void TBitmap::SaveToStream(TStream& stream) const { WriteBmp(*FImage, stream); }

void TBitmap::LoadFromFile(const std::string& path, TReadFacts* facts) {
    TFileReadStream file(path);
    // The signature decides, not the name: artists' files are named anything.
    std::uint8_t head[8];
    // A file shorter than 8 bytes gives a smaller count, which is passed on so that no unread
    // bytes of head are examined.
    const std::size_t got = file.Read(head, sizeof head);
    // The bytes already taken go in front of the rest, as the decoder needs the file from its
    // first byte.
    TPrefixStream stream(head, got, file);
    TReadFacts read;
    read.Png = IsPng(head, got);
    if (read.Png) {
        try {
            Replace(std::make_shared<TBitmapImage>(ReadPng(stream, &read.NonOpaque)));
        } catch (const std::bad_alloc&) {
            throw Exception(SOutOfMemory);
        }
    } else {
        LoadFromStream(stream);
    }
    read.Width = Width();
    read.Height = Height();
    // Reached only after a successful load: when reading throws, the caller's facts stay as they
    // were.
    if (facts) *facts = read;
}

void TBitmap::SaveToFile(const std::string& path) const {
    TSafeFileWriteStream stream(path);
    SaveToStream(stream);
    // Comes last, so an exception while writing skips the commit.
    stream.Commit();
}

void TBitmap::Assign(const TBitmap& source) {
    if (&source == this) return;
    FreeContext();
    FImage = source.FImage;
    Transparent = source.Transparent;
    FTransparentAuto = source.FTransparentAuto;
    FTransparentColor = source.FTransparentColor;
}

TColor TBitmap::TransparentColor() const {
    if (!FTransparentAuto) return FTransparentColor;
    if (Empty() || BitCount() == 1) return clWhite;
    // Read anew at each call, so the automatic key follows the pixels: with a height of 16 it is
    // the pixel at (0, 15).
    return Pixel(0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
    FTransparentAuto = false;
    FTransparentColor = color;
}

void TBitmap::SetTransparentColorAuto() { FTransparentAuto = true; }

TBitmapImage* TBitmap::Handle() {
    // Needed even when the pixels are not shared, as MutableImage releases the context only when
    // it copies.
    FreeContext();
    return &MutableImage();
}

void TBitmap::Replace(std::shared_ptr<TBitmapImage> image) {
    FreeContext();
    FImage = std::move(image);
}
