/*
 * Compares tiles by the colours they show, so sheets of different depths can be matched. A
 * TTileReader prepares its sheet's colour lookup once; Same then tries the stored bytes where the
 * formats agree and decodes both tiles where that settles nothing. ChangedTiles runs this over two
 * sheets. The reader keeps a reference to its sheet, which must outlive it, and reading a tile
 * requires that Holds is true and the sheet is wide enough.
 */
#include "tilediff.h"

#include <algorithm>
#include <cstring>

TTileReader::TTileReader(const TBitmapImage& sheet) : FSheet(sheet), FFormat(sheet.Format()) {
    if (FFormat.Indexed())
        for (std::uint32_t i = 0; i < FTable.size(); ++i) FTable[i] = FFormat.ValueToColor(i);
    else if (FFormat.BitCount != 24)
        FCodec.emplace(FFormat);
}

// 32 pixels fill whole bytes at every depth (4 bytes at 1 bit), so a tile starts on a byte
// boundary.
const std::uint8_t* TTileReader::RowBytes(std::int32_t tile, int row) const {
    return FSheet.ScanLine(TTiles::TileY(tile) + row) +
           std::size_t(TTiles::TileX(tile)) * std::size_t(FSheet.BitCount) / 8;
}

void TTileReader::Colors(std::int32_t tile, TTileColors& out) const {
    std::uint8_t* to = out.data();
    for (int row = 0; row < TileSize; ++row) {
        const std::uint8_t* from = RowBytes(tile, row);
        // These sheets already store blue, green, red, the order of out, so rows are copied as
        // they are.
        if (FFormat.BitCount == 24) {
            std::memcpy(to, from, TileSize * 3);
            to += TileSize * 3;
            continue;
        }
        for (int x = 0; x < TileSize; ++x) {
            TColor color;
            switch (FFormat.BitCount) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by
                    // 5.
                    color = FTable[from[x >> 3] >> (7 - (x & 7)) & 1];
                    break;
                case 4:
                    // An even x is the high half of its byte: x = 5 reads the low half of byte 2.
                    color = FTable[from[x >> 1] >> (x & 1 ? 0 : 4) & 0xF];
                    break;
                case 8:
                    color = FTable[from[x]];
                    break;
                case 16:
                    color = FCodec->Decode(std::uint32_t(from[2 * x]) | std::uint32_t(from[2 * x + 1]) << 8);
                    break;
                default: {
                    std::uint32_t value;
                    std::memcpy(&value, from + 4 * x, 4);
                    color = FCodec->Decode(value);
                }
            }
            *to++ = GetBValue(color);
            *to++ = GetGValue(color);
            *to++ = GetRValue(color);
        }
    }
}

bool TTileReader::SameFormat(const TTileReader& other) const {
    const TPixelFormat &a = FFormat, &b = other.FFormat;
    if (a.BitCount != b.BitCount) return false;
    // Compares all 256 colours, so a difference in an entry no tile uses still counts as another
    // format; Same then falls back to decoding.
    if (a.Indexed()) return FTable == other.FTable;
    return a.BitCount == 24 || std::memcmp(a.Masks, b.Masks, sizeof a.Masks) == 0;
}

bool TTileReader::Same(std::int32_t a, const TTileReader& other, std::int32_t b) const {
    if (SameFormat(other)) {
        bool equal = true;
        for (int row = 0; row < TileSize && equal; ++row)
            equal = std::memcmp(RowBytes(a, row), other.RowBytes(b, row), RowSize()) == 0;
        // Different bytes may still show the same colours: a table that repeats a colour, unused bits.
        if (equal || FFormat.BitCount == 24) return equal;
    }
    TTileColors mine, theirs;
    Colors(a, mine);
    other.Colors(b, theirs);
    return mine == theirs;
}

std::vector<bool> ChangedTiles(const TBitmapImage& before, std::int32_t countBefore, const TBitmapImage& after,
                               std::int32_t countAfter) {
    // Starts with every tile changed, so those the loop does not reach stay true: with 20 tiles
    // before and 30 after, tiles 20 to 29.
    std::vector<bool> changed(std::size_t(std::max(countAfter, 0)), true);
    // A short or narrow sheet shows no pixels to compare where it does not hold a tile whole.
    if (before.Width < SheetWidth || after.Width < SheetWidth) return changed;
    const TTileReader was(before), now(after);
    for (std::int32_t n = 0; n < std::min(countBefore, countAfter); ++n)
        if (was.Holds(n) && now.Holds(n)) changed[std::size_t(n)] = !now.Same(n, was, n);
    return changed;
}
