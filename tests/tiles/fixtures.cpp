/*
 * Shared ground for the tests: a scratch folder, byte-level builders for BMP sheets and archives,
 * and comparisons of whole tile sets. The builders work on plain byte vectors joined by Cat, so a
 * test can assemble a wrong file as easily as a right one. PatternBitmap and AttrPattern depend
 * only on their arguments, so a test can call them again to get the expected value. For failing
 * loads, a test takes a Snapshot, runs the load through ErrorOf and passes the expected state to
 * SameSet.
 */
#include "fixtures.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "errors.h"
#include "streams.h"

TempDir::TempDir() {
    // mkdtemp writes the unique name over the six X's, so it needs a writable string, and the
    // folder's real name is in it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "tiles_test.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FDir = pattern;
}

TempDir::~TempDir() {
    // A test may have left the folder read-only.
    chmod(FDir.c_str(), 0700);
    // The error-code form of remove_all reports failure without throwing, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FDir, ignored);
}

std::vector<std::string> TempDir::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FDir))
        names.push_back(entry.path().filename().string());
    // The file system lists entries in no fixed order; sorted, two listings can be compared
    // directly.
    std::sort(names.begin(), names.end());
    return names;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes ZeroWidthBmp(std::int32_t height, int bitCount) {
    // Only the 1-bit form has a colour table, of two entries and so 8 bytes.
    const Bytes table = bitCount == 1 ? Bytes{0, 0, 0, 0, 255, 255, 255, 0} : Bytes{};
    // File header and info header take 14 + 40 = 54 bytes, or 62 with the table. With no pixels to
    // follow, this is also the size of the file, so it is written in both fields.
    const auto offset = std::int32_t(54 + table.size());
    return Cat({Text("BM"),
                Le32(offset),
                Le32(0),
                Le32(offset),
                Le32(40),
                Le32(0),
                Le32(height),
                {1, 0, std::uint8_t(bitCount), 0},
                Le32(0),
                Le32(0),
                Le32(0),
                Le32(0),
                Le32(bitCount == 1 ? 2 : 0),
                Le32(0),
                table});
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::unique_ptr<TBitmap> PatternBitmap(int width, int height, int bitCount) {
    auto bitmap = std::make_unique<TBitmap>(width, height, bitCount);
    TBitmapImage& image = bitmap->MutableImage();
    // 16-bit pixels keep clear of the unused top bit, 32-bit ones of the unused top byte.
    const std::uint32_t mask = bitCount <= 8 ? (1u << bitCount) - 1 : bitCount == 16 ? 0x7FFFu : 0xFFFFFFu;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Neighbouring pixels get unrelated values, so a shifted or swapped row shows up. The
            // shift in the next step folds high bits into the low ones, which are all that a small
            // mask keeps: 4 bits leave v & 15.
            std::uint32_t v = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
            v ^= v >> 15;
            image.SetPixelValue(x, y, v & mask);
        }
    return bitmap;
}

std::vector<TRGBQuad> OwnColorTable() {
    std::vector<TRGBQuad> table(256);
    // The third value wraps: entry 100 is 100, 155 and 300 - 256 = 44.
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = TRGBQuad{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), 0};
    return table;
}

Bytes BmpBytes(const TBitmap& bitmap) {
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return stream.Data();
}

Bytes BmpBytes(int width, int height, int bitCount) { return BmpBytes(*PatternBitmap(width, height, bitCount)); }

void WriteBmp(const std::string& path, int width, int height, int bitCount) {
    WriteFileBytes(path, BmpBytes(width, height, bitCount));
}

// Count is written as given and not compared with attrs, so a test can declare more or fewer tiles
// than the file holds.
Bytes ArchiveBytes(const std::string& kind, std::int32_t count, const Bytes& attrs, const Bytes& sheet) {
    return Cat({Text("Varnsel_Stock"), Text(kind), Le32(count), attrs, sheet});
}

Bytes AttrPattern(std::size_t count, std::uint8_t seed) {
    Bytes attrs(count);
    // 37 is odd, so 256 tiles in a row get 256 different bytes. Seed 0 starts 1, 38, 75, and tile
    // 7 wraps from 260 to 4.
    for (std::size_t i = 0; i < count; ++i) attrs[i] = std::uint8_t(i * 37 + seed + 1);
    return attrs;
}

std::vector<std::uint8_t> AttrsOf(const TAttrTiles& tiles) {
    Bytes attrs;
    for (std::int32_t i = 0; i < tiles.Count(); ++i) attrs.push_back(tiles.GetAttr(i));
    return attrs;
}

void SetAttrs(TAttrTiles& tiles, const Bytes& attrs) {
    // Does not change the count; the set must already have at least as many tiles as there are
    // bytes.
    for (std::size_t i = 0; i < attrs.size(); ++i) tiles.SetAttr(std::int32_t(i), attrs[i]);
}

::testing::AssertionResult SameImage(const TBitmapImage& expected, const TBitmapImage& actual) {
    if (expected.Width != actual.Width || expected.Height != actual.Height)
        return ::testing::AssertionFailure() << "size " << actual.Width << " x " << actual.Height << ", expected "
                                             << expected.Width << " x " << expected.Height;
    // An image without pixels has no format worth comparing.
    if (expected.Empty()) return ::testing::AssertionSuccess();
    if (expected.BitCount != actual.BitCount)
        return ::testing::AssertionFailure() << "bit count " << actual.BitCount << ", expected " << expected.BitCount;
    // Masks count only when both images use them; otherwise whatever they hold is ignored.
    if (expected.BitFields != actual.BitFields ||
        (expected.BitFields && !std::equal(expected.Masks, expected.Masks + 3, actual.Masks)))
        return ::testing::AssertionFailure() << "colour masks differ";
    if (expected.CoreHeader != actual.CoreHeader) return ::testing::AssertionFailure() << "header form differs";
    if (expected.Colors != actual.Colors)
        return ::testing::AssertionFailure() << "colour table differs (" << actual.Colors.size()
                                             << " entries, expected " << expected.Colors.size() << ")";
    // Compares stored values, not the colours they stand for, so the same picture in another
    // encoding does not pass.
    for (int y = 0; y < expected.Height; ++y)
        for (int x = 0; x < expected.Width; ++x)
            if (expected.PixelValue(x, y) != actual.PixelValue(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << actual.PixelValue(x, y)
                                                     << ", expected " << expected.PixelValue(x, y);
    return ::testing::AssertionSuccess();
}

TSetSnapshot Snapshot(const TAttrTiles& tiles) { return {tiles.Count(), AttrsOf(tiles), tiles.Bitmap().Image()}; }

::testing::AssertionResult SameSet(const TSetSnapshot& expected, const TAttrTiles& tiles) {
    // The count goes first so that a set of the wrong length is reported as that and not as
    // differing attributes.
    if (tiles.Count() != expected.Count)
        return ::testing::AssertionFailure() << "count " << tiles.Count() << ", expected " << expected.Count;
    if (AttrsOf(tiles) != expected.Attrs) return ::testing::AssertionFailure() << "attribute bytes differ";
    auto sheet = SameImage(expected.Sheet, tiles.Bitmap().Image());
    if (!sheet) return ::testing::AssertionFailure() << "sheet: " << sheet.message();
    return ::testing::AssertionSuccess();
}

// An empty result means that nothing was thrown. Only the program's own Exception is turned into
// text; any other exception passes through and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

const std::vector<TKind>& Kinds() {
    // The names are the ones stored in archives, so a test can use Name both to build a file and
    // to label a trace. Each Make call gives a new set.
    static const std::vector<TKind> kinds = {
        {"TTerrTiles", [] { return std::unique_ptr<TAttrTiles>(std::make_unique<TTerrTiles>()); }},
        {"TItemTiles", [] { return std::unique_ptr<TAttrTiles>(std::make_unique<TItemTiles>()); }},
    };
    return kinds;
}
