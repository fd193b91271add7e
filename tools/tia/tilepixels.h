#pragma once
// For the commands that tell archives apart and merge them: a hash of a tile's colours (the reading and
// comparing is tilediff.h's), a sheet's format and a tile's flags in words.
#include <cstdint>
#include <string>

#include "tilediff.h"

// A hash of the tile's colours: equal colours hash equal in every format.
std::uint64_t ColorHash(const TTileReader& reader, std::int32_t tile);

// The format of a sheet in words: "8 bits per pixel, 256 colours", "16 bits per pixel, bit fields".
std::string SheetFormatText(const TBitmapImage& sheet);
// A tile's attribute byte by its kind's flag names: "pass,target", "none"; bits beyond the two flags
// follow as ",bits=0x0c".
std::string FlagText(const TKindInfo& kind, std::uint8_t byte);
// An archive in one line: "terrain, 20 tiles, sheet 320 x 64, 8 bits per pixel, 256 colours".
std::string ArchiveSummary(const TAttrTiles& tiles);
