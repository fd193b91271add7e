/*
 * Gives the tile comparing commands a colour hash and the wording for sheets, flags and archives.
 * The functions keep no state; ArchiveSummary joins the kind and size to the text of
 * SheetFormatText.
 */
#include "tilepixels.h"

#include <xxhash.h>

#include <cstdio>
#include <cstring>

std::uint64_t ColorHash(const TTileReader& reader, std::int32_t tile) {
    TTileColors colors;
    reader.Colors(tile, colors);
    // Hashes the colours the reader delivers, not the stored pixel bytes, so sheets of different
    // formats can be compared.
    return XXH3_64bits(colors.data(), colors.size());
}

std::string SheetFormatText(const TBitmapImage& sheet) {
    std::string text = std::to_string(sheet.BitCount) + " bits per pixel";
    if (sheet.Indexed()) text += ", " + std::to_string(sheet.Colors.size()) + " colours";
    if (sheet.BitFields) text += ", bit fields";
    if (sheet.CoreHeader) text += ", core header";
    return text;
}

std::string FlagText(const TKindInfo& kind, std::uint8_t byte) {
    std::string text;
    for (const TFlagInfo& flag : kind.Flags)
        if (byte & flag.Bit) {
            if (!text.empty()) text += ',';
            text += flag.Name;
        }
    if (text.empty()) text = "none";
    // Leftover bits are added even after "none", so 0x0c reads "none,bits=0x0c" and no set bit
    // goes unreported.
    if (const int others = byte & ~FlagMask) {
        char bits[16];
        std::snprintf(bits, sizeof bits, ",bits=0x%02x", others);
        text += bits;
    }
    return text;
}

// "terrain, 20 tiles, sheet 320 x 64, 8 bits per pixel, 256 colours"
std::string ArchiveSummary(const TAttrTiles& tiles) {
    const TBitmapImage& sheet = tiles.Bitmap().Image();
    return std::string(KindOf(tiles).Name) + ", " + std::to_string(tiles.Count()) + " tiles, sheet " +
           std::to_string(sheet.Width) + " x " + std::to_string(sheet.Height) + ", " + SheetFormatText(sheet);
}
