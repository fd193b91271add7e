#pragma once
// Small fixtures the tile tests build for themselves: a scratch folder, BMP files made through TBitmap,
// archive bytes put together by hand, and a snapshot of a set to tell what a failure left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bitmap.h"
#include "bytes.h"
#include "tiles.h"

using Bytes = TBytes;

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Dir() const { return FDir; }
    std::string Path(const std::string& name) const { return (FDir / name).string(); }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path FDir;
};

Bytes Text(const std::string& text);
Bytes Cat(std::initializer_list<Bytes> parts);

// A bitmap whose pixels all differ from their neighbours, so a shifted or cropped copy shows.
std::unique_ptr<TBitmap> PatternBitmap(int width, int height, int bitCount);
// A 256-entry table that is not the default grey ramp.
std::vector<TRGBQuad> OwnColorTable();
Bytes BmpBytes(const TBitmap& bitmap);
// A BMP of width 0 and `height` rows: headers only, and a black-and-white table for 1 bit.
Bytes ZeroWidthBmp(std::int32_t height, int bitCount = 24);
Bytes BmpBytes(int width, int height, int bitCount);
void WriteBmp(const std::string& path, int width, int height, int bitCount);

// Archive bytes: signature, kind, count, attribute bytes, sheet.
Bytes ArchiveBytes(const std::string& kind, std::int32_t count, const Bytes& attrs, const Bytes& sheet);
// Attribute bytes that use all eight bits.
Bytes AttrPattern(std::size_t count, std::uint8_t seed = 0);

std::vector<std::uint8_t> AttrsOf(const TAttrTiles& tiles);
void SetAttrs(TAttrTiles& tiles, const Bytes& attrs);

// Same size, depth, masks, header form, colour table and pixel values (only the size when empty).
::testing::AssertionResult SameImage(const TBitmapImage& expected, const TBitmapImage& actual);

// Everything a set holds, to compare before and after.
struct TSetSnapshot {
    std::int32_t Count;
    Bytes Attrs;
    TBitmapImage Sheet;
};
TSetSnapshot Snapshot(const TAttrTiles& tiles);
::testing::AssertionResult SameSet(const TSetSnapshot& expected, const TAttrTiles& tiles);

// Runs action and returns the message of the Exception it throws ("" when it throws none).
std::string ErrorOf(const std::function<void()>& action);

// Both kinds, for tests that hold for each.
struct TKind {
    const char* Name;
    std::function<std::unique_ptr<TAttrTiles>()> Make;
};
const std::vector<TKind>& Kinds();
