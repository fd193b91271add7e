#include "tiles.h"

#include <cstring>
#include <new>

#include "filesig.h"
#include "lefields.h"
#include "streams.h"

namespace {

constexpr std::size_t CountFieldSize = 4;

}  // namespace

TTiles::TTiles() : FBitmap(std::make_unique<TBitmap>()) {}

TTiles::~TTiles() = default;

void TTiles::SetCount(std::int32_t count) {
    if (count < 0) throw Exception(SRangeError);
    FCount = count;
}

void TTiles::ImportBitmap(const std::string& path, TReadFacts* facts) {
    // The file is read and brought to whole tile rows 320 wide on a bitmap of its own, which takes the
    // sheet's place only when all of that worked: a refused import leaves the set as it was.
    TBitmap sheet;
    sheet.Assign(*FBitmap);  // an empty file keeps the sheet's format and transparency settings
    sheet.LoadFromFile(path, facts);
    // A sheet that cannot be brought to 320 pixels wide within the pixel limit (a zero-width file claiming
    // billions of rows) is refused before anything is allocated for it.
    const std::int64_t rows = sheet.Height() / TileSize;
    if (TBitmapImage::StrideFor(SheetWidth, sheet.BitCount()) * std::uint64_t(rows) * TileSize > MaxPixelBytes)
        throw Exception(SOutOfMemory);
    sheet.SetSize(SheetWidth, int(rows) * TileSize);
    SetCount(std::int32_t(rows) * TilesPerRow);
    FBitmap->Assign(sheet);
}

void TTiles::SaveToFile(const std::string& path) {
    // Never put an archive its reader would refuse in place of a file: a set whose sheet cannot hold its
    // tiles fails as loading it would, before the file is touched.
    if (FCount > 0 && FBitmap->Width() < SheetWidth) throw Exception(SInvalidWidth);
    if (FCount > 0 && std::int64_t(RowCount()) * TilesPerRow < FCount) throw Exception(SInvalidHeight);
    // The archive is written beside the old one and only replaces it once complete.
    TSafeFileWriteStream stream(path);
    stream.WriteBuffer(ArchiveSignature, std::strlen(ArchiveSignature));
    const std::string kind = ClassName();
    stream.WriteBuffer(kind.data(), kind.size());
    std::uint8_t countField[CountFieldSize];
    WriteLE<CountFieldSize>(countField, std::uint32_t(FCount));
    stream.WriteBuffer(countField, sizeof countField);
    WriteAttrs(stream);
    FBitmap->SaveToStream(stream);
    stream.Commit();
}

void TTiles::LoadFromFile(const std::string& path) {
    TFileReadStream stream(path);
    CheckSignature(stream, ArchiveSignature);
    CheckSignature(stream, ClassName());

    std::uint8_t countField[CountFieldSize];
    stream.ReadBuffer(countField, sizeof countField);
    const auto count = std::int32_t(ReadLE<CountFieldSize>(countField));
    if (count == 0) throw Exception(SNoTiles);

    // From here on a failure leaves what was read so far in the set.
    SetCount(count);
    ReadAttrs(stream);
    FBitmap->LoadFromStream(stream);
    if (FBitmap->Width() < SheetWidth) throw Exception(SInvalidWidth);
    if (std::int64_t(RowCount()) * TilesPerRow < FCount) throw Exception(SInvalidHeight);
}

void TAttrTiles::SetCount(std::int32_t count) {
    if (count < 0) throw Exception(SRangeError);
    // A count field can ask for up to 2 GiB; no archive this program writes comes near the pixel limit.
    if (std::uint64_t(count) > MaxPixelBytes) throw Exception(SOutOfMemory);
    try {
        FAttrs.resize(std::size_t(count));  // keeps the old array if it throws
    } catch (const std::bad_alloc&) {
        throw Exception(SOutOfMemory);
    }
    TTiles::SetCount(count);
}

void TAttrTiles::ReadAttrs(TStream& stream) {
    // Bytes the stream lacks keep their values; the reader notices the short file at the sheet.
    if (!FAttrs.empty()) stream.Read(FAttrs.data(), FAttrs.size());
}

void TAttrTiles::WriteAttrs(TStream& stream) {
    if (!FAttrs.empty()) stream.WriteBuffer(FAttrs.data(), FAttrs.size());
}

std::uint64_t TAttrTiles::SheetOffset() const {
    return std::strlen(ArchiveSignature) + ClassName().size() + CountFieldSize + FAttrs.size();
}

std::unique_ptr<TAttrTiles> OpenTiles(const std::string& path) {
    // Each kind in the table's order; a failure is dropped while another kind is left to try.
    for (int i = 0;; ++i) {
        auto tiles = NewTiles(TileKinds[i]);
        try {
            tiles->LoadFromFile(path);
            return tiles;
        } catch (...) {
            if (i + 1 == KindCount) throw;
        }
    }
}
