#pragma once
// The one table of the two kinds of tile set: the class name an archive stores, the name the editor
// shows, the names the command line uses, and each flag's bit and check-box caption. The texts the windows
// show are their Traditional Chinese source texts; the windows translate them in the context "TileKinds".
#include <cstdint>
#include <memory>
#include <string>

class TAttrTiles;

// Every kind has two flags, bits 0 and 1 of a tile's attribute byte; the other six bits mean nothing.
inline constexpr int FlagCount = 2;
inline constexpr std::uint8_t FlagMask = 0x03;

struct TFlagInfo {
    std::uint8_t Bit;     // its value in the attribute byte: 1 or 2
    const char* Name;     // on the command line and in flag files: "pass"
    const char* Caption;  // the editor's check box, UTF-8: "可以通過"
};

struct TKindInfo {
    const char* ClassName;  // the archive's kind field: "TTerrTiles"
    const char* ShownName;  // the editor's kind label: "Terrain"
    const char* Choice;     // its item in the editor's kind dialog, UTF-8: "Terrain (地形)"
    const char* Name;       // on the command line: "terrain"
    TFlagInfo Flags[FlagCount];  // bit 0, then bit 1
};

// How a flag is marked on its tile's cell, the same for both kinds: bit 0 a green circle in the top-left
// corner, bit 1 an orange square in the top-right one, each outlined in white (3 px) under black (1.5 px).
// Place in the tile's 32 x 32 pixels.
struct TFlagMark {
    double X, Y, Width, Height;
    std::uint8_t Red, Green, Blue;
    bool Round;
};
extern const TFlagMark FlagMarks[FlagCount];

inline constexpr int KindCount = 2;
// Index 0 terrain, 1 items: the editor's kind dialog and its panel pages follow this order.
extern const TKindInfo TileKinds[KindCount];
// The same table by the name under which the kind label takes its text: TileKindNames[0].ShownName is
// "Terrain", TileKindNames[1].ShownName "Items".
inline constexpr const TKindInfo (&TileKindNames)[KindCount] = TileKinds;
extern const TKindInfo& TerrainKind;
extern const TKindInfo& ItemsKind;

// nullptr for a name that is neither kind's command-line name.
const TKindInfo* KindByName(const std::string& name);
// The kind's index in TileKinds.
int KindIndex(const TKindInfo& kind);
const TKindInfo& KindOf(const TAttrTiles& tiles);
std::unique_ptr<TAttrTiles> NewTiles(const TKindInfo& kind);
