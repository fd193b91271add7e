/*
 * Undoes and redoes attribute changes and whole imports through the document, and keeps the sheets
 * this takes in little memory. A TKeptSheet holds its pixels live, as packed chunks, or both; Pack
 * drops the live copy and ShowIn brings it back. A TTilesState joins a shared sheet to the
 * attribute bytes, and an import step holds one state for each side. Chunks carry no position:
 * they match their rows only because Bands gives the same list for the kept format as for the
 * image packed.
 */
#include "history.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

#include "document.h"
#include "tilediff.h"

namespace {
// libdeflate's fastest level: packing must not make an import or an undo much slower (bench/README.md).
constexpr int PackLevel = 1;
// Packed about this many bytes at a time, so that packing, unpacking a band to compare it and the room
// each needs stay small beside the sheet.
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

// Every field FormatOf keeps.
auto FormatFields(const TBitmapImage& i) {
    // A field added to FormatOf belongs here too, or Adopt would accept a sheet that differs in
    // it. The tuple holds references, so the image must outlive it.
    return std::tie(i.Width, i.Height, i.BitCount, i.BitFields, i.Masks[0], i.Masks[1], i.Masks[2], i.CoreHeader,
                    i.Colors, i.BottomUp, i.XPelsPerMeter, i.YPelsPerMeter, i.ClrImportant, i.FileHeaderSize,
                    i.FileCompression, i.MissingBytes);
}

// The rows one chunk packs: whole tile rows of about ChunkBytes, from the top, each band one run of bytes
// in the buffer whichever order it keeps its rows in.
struct TBand {
    int Top = 0, Rows = 0;
    std::size_t At = 0, Bytes = 0;
};

std::vector<TBand> Bands(const TBitmapImage& image) {
    std::vector<TBand> bands;
    const std::size_t stride = image.Stride();
    if (stride == 0 || image.Height <= 0) return bands;
    // At least one tile row, even when that alone exceeds ChunkBytes. If a tile row takes 300000
    // bytes, 1048576 / 300000 gives 3 tile rows a band.
    const int rows = TileSize * int(std::max<std::size_t>(1, ChunkBytes / (stride * TileSize)));
    for (int top = 0; top < image.Height; top += rows) {
        const int n = std::min(rows, image.Height - top);
        // In a bottom-up image the band's last row comes first in memory, so the run starts there.
        bands.push_back({top, n, image.RowOffset(image.BottomUp ? top + n - 1 : top), std::size_t(n) * stride});
    }
    return bands;
}

// With a null length pointer libdeflate reports success only if exactly size bytes come out, so a
// short result fails as well.
void Unpack(libdeflate_decompressor* decompressor, const std::vector<std::uint8_t>& chunk, std::uint8_t* to,
            std::size_t size) {
    // What this program packed unpacks to its size exactly; anything else is a broken invariant.
    if (libdeflate_deflate_decompress(decompressor, chunk.data(), chunk.size(), to, size, nullptr) !=
        LIBDEFLATE_SUCCESS)
        throw std::bad_alloc();
}

TDecompressor NewDecompressor() {
    TDecompressor decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
    return decompressor;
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

// QUndoStack::push calls this at once. It sets stored bytes rather than toggling bits, so the
// outcome does not depend on what the tiles held.
void TAttrChange::redo() { FDocument.SetAttrs(FIndices, FAfter); }

TKeptSheet::TKeptSheet(const TBitmap& sheet)
    : FLive(std::make_unique<TBitmap>()), FPixelBytes(sheet.Image().Bits.size()) {
    // FPixelBytes is taken while the pixels are at hand, since the packed format leaves them out
    // and ShowIn must size its buffer.
    FLive->Assign(sheet);
}

TKeptSheet::~TKeptSheet() = default;

// Compares addresses, not contents: equal pixels in another buffer do not count, and a sheet with
// no live copy is shown by nothing.
bool TKeptSheet::ShownBy(const TBitmap& bitmap) const { return FLive && &FLive->Image() == &bitmap.Image(); }

// The chunks are built in locals and FLive goes last, so an exception on the way leaves the sheet
// live and unpacked. A sheet packed earlier only drops its live copy.
void TKeptSheet::Pack() {
    if (!FLive) return;
    if (!FPacked) {
        const TBitmapImage& image = FLive->Image();
        const TCompressor compressor(libdeflate_alloc_compressor(PackLevel));
        if (!compressor) throw std::bad_alloc();
        std::vector<std::uint8_t> room;
        std::vector<std::vector<std::uint8_t>> chunks;
        std::size_t packed = 0;
        for (const TBand& band : Bands(image)) {
            // With room for the worst case the compressor cannot run out of space, which it would
            // report as 0 bytes.
            room.resize(libdeflate_deflate_compress_bound(compressor.get(), band.Bytes));
            const std::size_t made = libdeflate_deflate_compress(compressor.get(), image.Bits.data() + band.At,
                                                                 band.Bytes, room.data(), room.size());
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

// Pack comes first: it fills FFormat, and if it throws, bitmap still has its pixels. The final
// Assign makes bitmap give up its share of them.
void TKeptSheet::PackOutOf(TBitmap& bitmap) {
    Pack();
    TBitmap format;
    format.Transparent = FTransparent;
    TBitmapImage& image = format.MutableImage();
    image = FFormat;
    image.Width = image.Height = 0;
    image.BottomUp = false;
    image.MissingBytes = 0;
    bitmap.Assign(format);
}

void TKeptSheet::ShowIn(TBitmap& bitmap) {
    if (!FLive) {
        auto live = std::make_unique<TBitmap>();
        live->Transparent = FTransparent;
        TBitmapImage& image = live->MutableImage();
        image = FFormat;
        image.Bits.resize(FPixelBytes);
        const TDecompressor decompressor = NewDecompressor();
        const std::vector<TBand> bands = Bands(image);
        for (std::size_t i = 0; i < bands.size(); ++i)
            Unpack(decompressor.get(), FChunks[i], image.Bits.data() + bands[i].At, bands[i].Bytes);
        // Set only once every band is unpacked, so a failure leaves the sheet packed as it was.
        // The chunks stay for the next Pack.
        FLive = std::move(live);
    }
    bitmap.Assign(*FLive);
}

TKeptSheet::TDifference TKeptSheet::Compare(std::int32_t countBefore, const TBitmapImage& after,
                                            std::int32_t countAfter) const {
    TDifference result;
    const TBitmapImage& before = FLive ? FLive->Image() : FFormat;
    result.Same = before.Width == after.Width && before.Height == after.Height && before.BitCount == after.BitCount &&
                  before.Colors == after.Colors &&
                  std::equal(std::begin(before.Masks), std::end(before.Masks), std::begin(after.Masks));
    if (FLive) {
        result.Same = result.Same && before.SameRows(after);
        if (countBefore > 0) result.Changed = ChangedTiles(before, countBefore, after, countAfter);
        return result;
    }
    // Tiles start as changed and the bands overwrite those they cover, so tiles of after below the
    // kept sheet's last band stay marked.
    if (countBefore > 0) result.Changed.assign(std::size_t(std::max(countAfter, 0)), true);
    if (countBefore <= 0 && !result.Same) return result;
    // One band of each side at a time, the after side's rows copied top first.
    TBitmapImage was = FFormat, now = FormatOf(after);
    now.BottomUp = false;
    const std::size_t stride = after.Stride();
    const TDecompressor decompressor = NewDecompressor();
    const std::vector<TBand> bands = Bands(FFormat);
    // Stops early once a difference is found and no tile flags are wanted.
    for (std::size_t i = 0; i < bands.size() && (result.Same || countBefore > 0); ++i) {
        const TBand& band = bands[i];
        // A band is one run in the sheet's own row order, so with its height cut to the band it
        // reads as a small image of its own.
        was.Height = band.Rows;
        was.Bits.resize(band.Bytes);
        Unpack(decompressor.get(), FChunks[i], was.Bits.data(), band.Bytes);
        // Same still being true here means equal width, height and depth, so the row exists in
        // after and stride fits both sides.
        for (int y = 0; y < band.Rows && result.Same; ++y)
            result.Same = std::memcmp(was.ScanLine(y), after.ScanLine(band.Top + y), stride) == 0;
        if (countBefore <= 0) continue;
        const std::int32_t first = band.Top / TileSize * TilesPerRow,
                           tiles = (band.Rows + TileSize - 1) / TileSize * TilesPerRow;
        // Each count is cut to the tiles of this band. With first 40 and tiles 20, a count of 50
        // leaves 10 and a count of 35 leaves 0.
        const std::int32_t inBefore = std::clamp(countBefore - first, 0, tiles),
                           inAfter = std::clamp(countAfter - first, 0, tiles);
        // Here first may lie past the end of Changed, so the copy below must not be reached.
        if (inAfter == 0) continue;
        // The after sheet may end inside the band or above it: height 100 against a band of 64
        // rows from row 64 leaves 36 rows.
        now.Height = std::clamp(after.Height - band.Top, 0, band.Rows);
        now.Bits.resize(std::size_t(now.Height) * stride);
        for (int y = 0; y < now.Height; ++y) std::memcpy(now.ScanLine(y), after.ScanLine(band.Top + y), stride);
        const std::vector<bool> changed = ChangedTiles(was, inBefore, now, inAfter);
        std::copy(changed.begin(), changed.end(), result.Changed.begin() + first);
    }
    return result;
}

// Checks format, byte count and Transparent but not the pixels, so the caller must first have got
// Same from Compare for this bitmap. A sheet that is live or was never packed refuses.
bool TKeptSheet::Adopt(const TBitmap& bitmap) {
    if (FLive || !FPacked || FormatFields(FFormat) != FormatFields(bitmap.Image()) ||
        bitmap.Image().Bits.size() != FPixelBytes || bitmap.Transparent != FTransparent)
        return false;
    FLive = std::make_unique<TBitmap>();
    FLive->Assign(bitmap);
    return true;
}

TTilesState::TTilesState(std::shared_ptr<TKeptSheet> sheet, const TAttrTiles& tiles) : FSheet(std::move(sheet)) {
    FAttrs.reserve(std::size_t(tiles.Count()));
    for (int i = 0; i < tiles.Count(); ++i) FAttrs.push_back(tiles.GetAttr(i));
}

void TTilesState::RestoreAttrs(TAttrTiles& tiles) const {
    // The count comes first so that each index set below exists.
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

// FDone starts true, so the call from push returns at once; undo clears it, and the next redo
// restores the new state.
void TImportChange::redo() {
    if (FDone) return;
    FDone = true;
    FDocument.Restore(FAfter);
}

// Dropping the shared pointers frees a sheet only when no other state holds it. The old values are
// gone afterwards, so neither undo nor redo may follow.
void TImportChange::Forget() {
    FBefore = TTilesState(nullptr, TItemTiles());
    FAfter = TTilesState(nullptr, TItemTiles());
}
