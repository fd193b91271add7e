#include "tiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "bmpcodec.h"
#include "filesig.h"
#include "lefields.h"
#include "streams.h"

namespace {

constexpr std::size_t CountFieldSize = 4;
// Enough for any header and colour table a sheet of up to 8 bits has.
constexpr std::size_t SheetHeadBytes = 64 * 1024;
constexpr std::size_t BmpFileHeader = 14;

// Counts what is read, and where the last read began: the BMP reader's last read is the pixels.
class TCountingStream : public TStream {
public:
    explicit TCountingStream(TStream& in) : FIn(in) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        FLastStart = FPosition;
        const std::size_t n = FIn.Read(buffer, count);
        FPosition += n;
        return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::uint64_t Remaining() const override { return FIn.Remaining(); }
    std::uint64_t Position() const { return FPosition; }
    std::uint64_t LastStart() const { return FLastStart; }

private:
    TStream& FIn;
    std::uint64_t FPosition = 0, FLastStart = 0;
};

// The headers of an uncompressed BMP whose first bytes are first, through the BMP reader itself: it reads a
// copy whose height says one row (and whose image size says nothing). image gets the real height and no
// pixels; pixelsAt is where the pixels start, sizeImage what the header said. False where that does not
// apply (compressed, odd headers): the caller reads the file whole.
struct TBmpHead {
    TBitmapImage Image;
    std::uint64_t PixelsAt = 0, PixelBytes = 0;  // PixelBytes: what the reader takes, at most
};

bool ReadBmpHead(const std::vector<std::uint8_t>& first, TBmpHead& head) {
    if (first.size() < BmpFileHeader + 16) return false;
    std::vector<std::uint8_t> copy = first;
    std::uint8_t* info = copy.data() + BmpFileHeader;
    const std::uint32_t headerSize = ReadLE<4>(info);
    std::int64_t height;
    std::uint32_t sizeImage = 0;
    if (headerSize == 12) {
        height = ReadLE<2>(info + 6);
        WriteLE<2>(info + 6, std::uint32_t(height ? 1 : 0));
    } else {
        if (headerSize < 40 || copy.size() < BmpFileHeader + 40) return false;
        const std::uint32_t compression = ReadLE<4>(info + 16);
        if (compression != 0 && compression != 3) return false;
        height = std::int32_t(ReadLE<4>(info + 8));
        sizeImage = ReadLE<4>(info + 20);
        WriteLE<4>(info + 8, std::uint32_t(height < 0 ? -1 : height > 0 ? 1 : 0));
        WriteLE<4>(info + 20, 0);
    }
    TMemoryStream memory(std::move(copy));
    TCountingStream counted(memory);
    TBitmapImage& image = head.Image;
    try {
        bool empty = false;
        image = ReadBmp(counted, empty);
    } catch (...) {
        return false;  // the whole read gives its own error
    }
    const std::uint64_t rows = std::uint64_t(height < 0 ? -height : height);
    const std::uint64_t size = image.Stride() * rows;
    if (rows > INT32_MAX || size > MaxPixelBytes) return false;
    head.PixelsAt = image.Height ? counted.LastStart() : counted.Position();
    head.PixelBytes = image.Height ? (sizeImage ? std::min<std::uint64_t>(sizeImage, size) : size) : 0;
    image.Bits = {};
    image.Height = image.Height ? int(rows) : 0;
    image.MissingBytes = 0;
    return true;
}

// The headers of an uncompressed sheet; the file's size (rest: the bytes from the sheet's start) gives how
// much of it is missing.
bool ReadSheetHead(const std::vector<std::uint8_t>& first, std::uint64_t rest, TSheetHead& head,
                   std::uint64_t& sheetBytes) {
    TBmpHead bmp;
    if (!ReadBmpHead(first, bmp) || bmp.PixelsAt > rest) return false;
    const TBitmapImage& image = bmp.Image;
    const std::uint64_t got = std::min(bmp.PixelBytes, rest - bmp.PixelsAt);
    head.Width = image.Width;
    head.Height = image.Height;
    head.BitCount = image.BitCount;
    head.FileHeaderSize = image.FileHeaderSize;
    head.FileCompression = image.FileCompression;
    head.MissingBytes = bmp.PixelBytes - got;
    sheetBytes = bmp.PixelsAt + got;
    return true;
}

// The first bytes of an open file, up to SheetHeadBytes.
std::vector<std::uint8_t> FirstBytes(TStream& stream) {
    std::vector<std::uint8_t> first(std::size_t(std::min<std::uint64_t>(stream.Remaining(), SheetHeadBytes)));
    first.resize(stream.Read(first.data(), first.size()));
    return first;
}

}  // namespace

// A BMP file held open for SaveToFile to copy its pixel bytes from.
struct TStoredSheet {
    int Handle = -1;
    std::vector<std::uint8_t> Headers;  // the writer's own, and the file's
    std::uint64_t PixelBytes = 0;
    int Rows = 0;
    ~TStoredSheet() {
        if (Handle >= 0) ::close(Handle);
    }
};

namespace {

TArchiveStamp StampOf(const TLockedFile& file) {
    TArchiveStamp stamp;
    stamp.Valid = file.Locked();
    stamp.Device = file.Device();
    stamp.Inode = file.Inode();
    stamp.Size = file.Size();
    stamp.ModifiedNs = file.ModifiedNs();
    return stamp;
}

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
    FStoredSheet.reset();
}

bool TTiles::ImportStoredBitmap(const std::string& path, TReadFacts* facts) {
    auto sheet = std::make_shared<TStoredSheet>();
    sheet->Handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat file {};
    if (sheet->Handle < 0 || ::fstat(sheet->Handle, &file) != 0 || !S_ISREG(file.st_mode)) return false;
    std::vector<std::uint8_t> first(std::size_t(std::min<std::uint64_t>(std::uint64_t(file.st_size), SheetHeadBytes)));
    for (std::size_t done = 0; done < first.size();) {
        const ssize_t n = ::pread(sheet->Handle, first.data() + done, first.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    TBmpHead head;
    if (!ReadBmpHead(first, head)) return false;
    const TBitmapImage& image = head.Image;
    // What the import would change (width, rows, row order, a short file) or the writer would write
    // otherwise (any header field, the colour table's size, bytes between the headers and the pixels).
    if (image.Width != SheetWidth || image.Height <= 0 || image.Height % TileSize != 0 || !image.BottomUp)
        return false;
    const std::uint64_t pixelBytes = std::uint64_t(image.Stride()) * std::uint64_t(image.Height);
    if (head.PixelBytes != pixelBytes || head.PixelsAt + pixelBytes > std::uint64_t(file.st_size)) return false;
    sheet->Headers = BmpHeaders(image);
    if (sheet->Headers.size() != head.PixelsAt || !std::equal(sheet->Headers.begin(), sheet->Headers.end(), first.begin()))
        return false;
    sheet->PixelBytes = pixelBytes;
    sheet->Rows = image.Height / TileSize;
    SetCount(sheet->Rows * TilesPerRow);
    FBitmap->SetSize(0, 0);
    FStoredSheet = std::move(sheet);
    if (facts) *facts = {false, image.Width, image.Height, 0};
    return true;
}

void TTiles::WriteHead(TStream& stream) {
    stream.WriteBuffer(ArchiveSignature, std::strlen(ArchiveSignature));
    const std::string kind = ClassName();
    stream.WriteBuffer(kind.data(), kind.size());
    std::uint8_t countField[CountFieldSize];
    WriteLE<CountFieldSize>(countField, std::uint32_t(FCount));
    stream.WriteBuffer(countField, sizeof countField);
    WriteAttrs(stream);
}

void TTiles::SaveToFile(const std::string& path, const TLockedFile* held) {
    // Never put an archive its reader would refuse in place of a file: a set whose sheet cannot hold its
    // tiles fails as loading it would, before the file is touched.
    const TStoredSheet* stored = FStoredSheet.get();
    if (FCount > 0 && !stored && FBitmap->Width() < SheetWidth) throw Exception(SInvalidWidth);
    const std::int64_t rows = stored ? stored->Rows : RowCount();
    if (FCount > 0 && rows * TilesPerRow < FCount) throw Exception(SInvalidHeight);
    // The archive is written beside the old one and only replaces it once complete.
    TSafeFileWriteStream stream(path, held);
    WriteHead(stream);
    if (stored) {
        stream.WriteBuffer(stored->Headers.data(), stored->Headers.size());
        stream.CopyFrom(stored->Handle, stored->Headers.size(), stored->PixelBytes);
    } else {
        FBitmap->SaveToStream(stream);
    }
    stream.Commit();
}

void TTiles::SaveFlagsToFile(const std::string& path, const TLockedFile* held) {
    std::unique_ptr<TLockedFile> own;
    if (!held) held = (own = std::make_unique<TLockedFile>(path)).get();
    const TArchiveStamp now = StampOf(*held);
    const TArchiveStamp& then = FLoadedFrom;
    // The count decides where the sheet starts: a set whose count changed has a new sheet.
    const std::uint64_t headBytes =
        std::strlen(ArchiveSignature) + ClassName().size() + CountFieldSize + std::uint64_t(FCount);
    const bool same = then.Valid && now.Valid && now.Device == then.Device && now.Inode == then.Inode &&
                      now.Size == then.Size && now.ModifiedNs == then.ModifiedNs && headBytes == then.SheetOffset;
    if (!same) {
        if (FCount > 0 && FBitmap->Empty()) throw Exception(SArchiveChanged);
        return SaveToFile(path, held->Locked() ? held : nullptr);
    }
    TSafeFileWriteStream stream(path, held);
    WriteHead(stream);
    stream.CopyFrom(held->Handle(), then.SheetOffset, then.SheetBytes);
    stream.Commit();
}

void TTiles::LoadFromFile(const std::string& path, TSheetHead* headOnly, const TLockedFile* held) {
    std::unique_ptr<TLockedFile> own;
    if (!held) held = (own = std::make_unique<TLockedFile>(path)).get();
    // A file that cannot be locked (a pipe, no read permission) is read as it comes, with the open's error.
    std::unique_ptr<TFileReadStream> file =
        held->Locked() ? std::make_unique<TFileReadStream>(*held) : std::make_unique<TFileReadStream>(path);
    TFileReadStream& stream = *file;
    FLoadedFrom = {};
    FStoredSheet.reset();
    CheckSignature(stream, ArchiveSignature);
    CheckSignature(stream, ClassName());

    std::uint8_t countField[CountFieldSize];
    stream.ReadBuffer(countField, sizeof countField);
    const auto count = std::int32_t(ReadLE<CountFieldSize>(countField));
    if (count == 0) throw Exception(SNoTiles);

    // From here on a failure leaves what was read so far in the set.
    SetCount(count);
    ReadAttrs(stream);
    const std::uint64_t sheetAt = stream.Position();
    std::uint64_t sheetBytes = 0;
    int width = 0;
    std::int64_t height = 0;
    bool whole = true;
    if (headOnly) {
        const std::vector<std::uint8_t> first = FirstBytes(stream);
        const std::uint64_t rest = first.size() + stream.Remaining();
        whole = !ReadSheetHead(first, rest, *headOnly, sheetBytes);
        if (whole) {
            TPrefixStream again(first.data(), first.size(), stream);
            FBitmap->LoadFromStream(again);
        } else {
            FBitmap->SetSize(0, 0);
            width = headOnly->Width;
            height = headOnly->Height;
        }
    } else {
        FBitmap->LoadFromStream(stream);
    }
    if (whole) {
        const TBitmapImage& image = FBitmap->Image();
        sheetBytes = stream.Position() - sheetAt;
        // A compressed sheet's reader may read ahead: its bytes are the rest of the file.
        if (image.FileCompression == 1 || image.FileCompression == 2)
            sheetBytes = stream.Position() + stream.Remaining() - sheetAt;
        width = FBitmap->Width();
        height = FBitmap->Height();
        if (headOnly)
            *headOnly = {image.Width,          image.Height,          image.BitCount,
                         image.FileHeaderSize, image.FileCompression, image.MissingBytes};
    }
    if (width < SheetWidth) throw Exception(SInvalidWidth);
    if (height / TileSize * TilesPerRow < FCount) throw Exception(SInvalidHeight);
    if (held->Locked()) {
        FLoadedFrom = StampOf(*held);
        FLoadedFrom.SheetOffset = sheetAt;
        FLoadedFrom.SheetBytes = sheetBytes;
    }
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

std::unique_ptr<TAttrTiles> OpenTiles(const std::string& path, TSheetHead* headOnly, const TLockedFile* held) {
    // Each kind in the table's order; a failure is dropped while another kind is left to try.
    std::unique_ptr<TLockedFile> own;
    if (!held) held = (own = std::make_unique<TLockedFile>(path)).get();
    for (int i = 0;; ++i) {
        auto tiles = NewTiles(TileKinds[i]);
        try {
            tiles->LoadFromFile(path, headOnly, held);
            return tiles;
        } catch (...) {
            if (i + 1 == KindCount) throw;
        }
    }
}
