#pragma once
// Tile sets: one sheet of 32 x 32 tiles, ten to a row, a tile count and one attribute byte per tile,
// and their ".TIA" archive form.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitmap.h"
#include "errors.h"
#include "kinds.h"

class TStream;
class TLockedFile;
struct TStoredSheet;

inline constexpr int TileSize = 32;
inline constexpr int TilesPerRow = 10;
inline constexpr int SheetWidth = TileSize * TilesPerRow;  // 320
inline constexpr const char* ArchiveSignature = "Varnsel_Stock";

inline constexpr const char* SNoTiles = KORRABIN_TRANSLATE_NOOP("Errors", "No tiles");
inline constexpr const char* SRangeError = KORRABIN_TRANSLATE_NOOP("Errors", "Range check error");
inline constexpr const char* SInvalidWidth = KORRABIN_TRANSLATE_NOOP("Errors", "Width of tile bitmap is invalid");
inline constexpr const char* SInvalidHeight = KORRABIN_TRANSLATE_NOOP("Errors", "Height of tile bitmap is invalid");

// What a sheet's headers say, read without its pixels.
struct TSheetHead {
    int Width = 0, Height = 0, BitCount = 0;
    std::uint32_t FileHeaderSize = 0, FileCompression = 0;
    std::uint64_t MissingBytes = 0;  // pixel bytes the headers promise and the file lacks
};

// The archive file a set was read from, as it was then: a save of changed flags alone copies the sheet's
// bytes from it while it is still that file.
struct TArchiveStamp {
    bool Valid = false;
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedNs = 0;
    std::uint64_t SheetOffset = 0, SheetBytes = 0;  // the sheet's BMP as the reader took it
};

class TTiles {
public:
    TTiles();
    virtual ~TTiles();
    TTiles(const TTiles&) = delete;
    TTiles& operator=(const TTiles&) = delete;

    // "TTerrTiles" or "TItemTiles": also the kind field of an archive.
    virtual std::string ClassName() const = 0;

    // Negative: "Range check error"; more than MaxPixelBytes or no memory: "Out of memory". A refused
    // count changes nothing.
    virtual void SetCount(std::int32_t count);
    virtual void ReadAttrs(TStream& stream) = 0;
    virtual void WriteAttrs(TStream& stream) = 0;

    std::int32_t Count() const { return FCount; }
    TBitmap& Bitmap() { return *FBitmap; }
    const TBitmap& Bitmap() const { return *FBitmap; }

    static std::int32_t TileX(std::int32_t index) { return index % TilesPerRow * TileSize; }
    static std::int32_t TileY(std::int32_t index) { return index / TilesPerRow * TileSize; }
    std::int32_t ColCount() const { return TilesPerRow; }
    std::int32_t RowCount() const { return FBitmap->Height() / TileSize; }

    // A BMP or PNG file as the sheet (bitmap.h); facts, when given, say what the file held before the sheet
    // was brought to 320 wide and whole tile rows.
    void ImportBitmap(const std::string& path, TReadFacts* facts = nullptr);
    // The same import for a set that is saved next and nothing else: when path is a BMP that ImportBitmap
    // takes unchanged and SaveToFile writes back byte for byte (320 wide, whole tile rows, bottom-up,
    // uncompressed, every pixel byte present, its headers exactly the ones the writer makes), only its
    // headers are read, the count is set and the file stays open: the next SaveToFile writes those headers
    // and copies the file's pixel bytes. The sheet in memory is then empty. Any other file:
    // false, and nothing changed (the caller imports it).
    bool ImportStoredBitmap(const std::string& path, TReadFacts* facts = nullptr);
    // headOnly: the sheet's headers only, into *headOnly, the set's sheet left empty (a compressed sheet is
    // still read whole, for its pixels can be wrong); the checks and errors are those of a whole load.
    // held: the caller's lock on path, read through.
    void LoadFromFile(const std::string& path, TSheetHead* headOnly = nullptr, const TLockedFile* held = nullptr);
    // held: the caller's lock on path (TLockedFile), taken before it read the file, kept to the rename.
    void SaveToFile(const std::string& path, const TLockedFile* held = nullptr);
    // A save for a set whose sheet is unchanged since LoadFromFile read it from path (only flags changed):
    // while path still is the file that was read (same file, size and time), the sheet's bytes are copied
    // from it, under the lock; else the sheet in memory is written, as SaveToFile does (a set
    // read with headOnly has none, and fails with "the archive changed while it was read").
    void SaveFlagsToFile(const std::string& path, const TLockedFile* held = nullptr);
    const TArchiveStamp& LoadedFrom() const { return FLoadedFrom; }

protected:
    std::unique_ptr<TBitmap> FBitmap;
    std::int32_t FCount = 0;

private:
    void WriteHead(TStream& stream);
    TArchiveStamp FLoadedFrom;
    std::shared_ptr<const TStoredSheet> FStoredSheet;  // ImportStoredBitmap's file, until the next import or load
};

// What the two kinds share: the attribute bytes. Index must lie in 0 .. Count() - 1 (callers check).
class TAttrTiles : public TTiles {
public:
    // The kind's entry in the table of kinds; its class name is the archive's kind field.
    virtual const TKindInfo& Kind() const = 0;
    std::string ClassName() const override { return Kind().ClassName; }
    void SetCount(std::int32_t count) override;
    void ReadAttrs(TStream& stream) override;
    void WriteAttrs(TStream& stream) override;

    std::uint8_t GetAttr(std::int32_t index) const { return FAttrs[std::size_t(index)]; }
    void SetAttr(std::int32_t index, std::uint8_t value) { FAttrs[std::size_t(index)] = value; }
    // Always Count(): for checks from outside.
    std::size_t AttrCount() const { return FAttrs.size(); }
    // Where the sheet's BMP starts in this set's archive: after the signature, kind, count and attribute bytes.
    std::uint64_t SheetOffset() const;

protected:
    std::vector<std::uint8_t> FAttrs;
};

class TTerrTiles : public TAttrTiles {
public:
    const TKindInfo& Kind() const override { return TerrainKind; }
};

class TItemTiles : public TAttrTiles {
public:
    const TKindInfo& Kind() const override { return ItemsKind; }
};

// The editor's Open: a terrain set reads the archive first, and when that fails an item set does; the
// item attempt's failure is the one that goes out.
std::unique_ptr<TAttrTiles> OpenTiles(const std::string& path, TSheetHead* headOnly = nullptr,
                                      const TLockedFile* held = nullptr);

inline constexpr const char* SArchiveChanged = "the archive changed while it was read";
