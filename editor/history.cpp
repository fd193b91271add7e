#include "history.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "document.h"

namespace {
// libdeflate's fastest level: packing must not make an import or an undo much slower (bench/README.md).
constexpr int PackLevel = 1;
// Packed a chunk at a time, so that packing needs only a chunk's worth of room beyond the result.
constexpr std::size_t ChunkBytes = std::size_t(1) << 20;

template <class T, void (*Free)(T*)>
struct TFree {
    void operator()(T* p) const { Free(p); }
};
using TCompressor = std::unique_ptr<libdeflate_compressor, TFree<libdeflate_compressor, libdeflate_free_compressor>>;
using TDecompressor =
    std::unique_ptr<libdeflate_decompressor, TFree<libdeflate_decompressor, libdeflate_free_decompressor>>;
// Everything of an image but its pixels. The sheets of tile sets never choose a transparent colour, so a
// bitmap's Transparent switch is all of its drawing settings a sheet needs to keep.
TBitmapImage FormatOf(const TBitmapImage& image) {
    TBitmapImage format;
    format.Width = image.Width;
    format.Height = image.Height;
    format.BitCount = image.BitCount;
    format.BitFields = image.BitFields;
    std::copy(std::begin(image.Masks), std::end(image.Masks), std::begin(format.Masks));
    format.CoreHeader = image.CoreHeader;
    format.Colors = image.Colors;
    format.BottomUp = image.BottomUp;
    format.XPelsPerMeter = image.XPelsPerMeter;
    format.YPelsPerMeter = image.YPelsPerMeter;
    format.ClrImportant = image.ClrImportant;
    format.FileHeaderSize = image.FileHeaderSize;
    format.FileCompression = image.FileCompression;
    format.MissingBytes = image.MissingBytes;
    return format;
}
}  // namespace

TAttrChange::TAttrChange(TDocument& document, std::vector<int> indices, std::vector<std::uint8_t> before,
                         std::vector<std::uint8_t> after, const QString& text)
    : QUndoCommand(text),
      FDocument(document),
      FIndices(std::move(indices)),
      FBefore(std::move(before)),
      FAfter(std::move(after)) {}

void TAttrChange::undo() { FDocument.SetAttrs(FIndices, FBefore); }

void TAttrChange::redo() { FDocument.SetAttrs(FIndices, FAfter); }

TKeptSheet::TKeptSheet(const TBitmap& sheet)
    : FLive(std::make_unique<TBitmap>()), FPixelBytes(sheet.Image().Bits.size()) {
    FLive->Assign(sheet);
}

TKeptSheet::~TKeptSheet() = default;

bool TKeptSheet::ShownBy(const TBitmap& bitmap) const { return FLive && &FLive->Image() == &bitmap.Image(); }

void TKeptSheet::Pack() {
    if (!FLive) return;
    if (!FPacked) {
        const TBitmapImage& image = FLive->Image();
        const TCompressor compressor(libdeflate_alloc_compressor(PackLevel));
        if (!compressor) throw std::bad_alloc();
        std::vector<std::uint8_t> room;
        std::vector<std::vector<std::uint8_t>> chunks;
        std::size_t packed = 0;
        for (std::size_t at = 0; at < FPixelBytes; at += ChunkBytes) {
            const std::size_t size = std::min(ChunkBytes, FPixelBytes - at);
            room.resize(libdeflate_deflate_compress_bound(compressor.get(), size));
            const std::size_t made =
                libdeflate_deflate_compress(compressor.get(), image.Bits.data() + at, size, room.data(), room.size());
            chunks.emplace_back(room.begin(), room.begin() + std::ptrdiff_t(made));
            packed += made;
        }
        FFormat = FormatOf(image);
        FTransparent = FLive->Transparent;
        FChunks = std::move(chunks);
        FPackedBytes = packed;
        FPacked = true;
    }
    FLive.reset();
}

void TKeptSheet::ShowIn(TBitmap& bitmap) {
    if (!FLive) {
        auto live = std::make_unique<TBitmap>();
        live->Transparent = FTransparent;
        TBitmapImage& image = live->MutableImage();
        image = FFormat;
        image.Bits.resize(FPixelBytes);
        const TDecompressor decompressor(libdeflate_alloc_decompressor());
        if (!decompressor) throw std::bad_alloc();
        std::size_t at = 0;
        for (const auto& chunk : FChunks) {
            const std::size_t size = std::min(ChunkBytes, FPixelBytes - at);
            // What this program packed unpacks to its size exactly; anything else is a broken invariant.
            if (libdeflate_deflate_decompress(decompressor.get(), chunk.data(), chunk.size(), image.Bits.data() + at,
                                              size, nullptr) != LIBDEFLATE_SUCCESS)
                throw std::bad_alloc();
            at += size;
        }
        FLive = std::move(live);
    }
    bitmap.Assign(*FLive);
}

TTilesState::TTilesState(std::shared_ptr<TKeptSheet> sheet, const TAttrTiles& tiles) : FSheet(std::move(sheet)) {
    FAttrs.reserve(std::size_t(tiles.Count()));
    for (int i = 0; i < tiles.Count(); ++i) FAttrs.push_back(tiles.GetAttr(i));
}

void TTilesState::RestoreAttrs(TAttrTiles& tiles) const {
    tiles.SetCount(std::int32_t(FAttrs.size()));
    for (std::size_t i = 0; i < FAttrs.size(); ++i) tiles.SetAttr(int(i), FAttrs[i]);
}

bool TTilesState::SameAs(const TAttrTiles& tiles) const {
    if (!FSheet || !FSheet->ShownBy(tiles.Bitmap()) || std::size_t(tiles.Count()) != FAttrs.size()) return false;
    for (std::size_t i = 0; i < FAttrs.size(); ++i)
        if (tiles.GetAttr(int(i)) != FAttrs[i]) return false;
    return true;
}

TImportChange::TImportChange(TDocument& document, TTilesState before, TTilesState after, const QString& text)
    : QUndoCommand(text), FDocument(document), FBefore(std::move(before)), FAfter(std::move(after)) {}

void TImportChange::undo() {
    FDone = false;
    FDocument.Restore(FBefore);
}

void TImportChange::redo() {
    if (FDone) return;
    FDone = true;
    FDocument.Restore(FAfter);
}

void TImportChange::Forget() {
    FBefore = TTilesState(nullptr, TItemTiles());
    FAfter = TTilesState(nullptr, TItemTiles());
}
