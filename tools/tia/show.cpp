// tia show: an archive as text, one line per tile, for git's textconv.
#include <cinttypes>
#include <cstdio>
#include <ostream>

#include "files.h"
#include "team.h"
#include "tilepixels.h"

int RunShow(const TTeamArgs& args, std::ostream& out, std::ostream& err) {
    const auto tiles = Open(args.Archive);
    WarnIfShort(args.Archive, *tiles, err);
    const TKindInfo& kind = KindOf(*tiles);
    const TTileReader reader(tiles->Bitmap().Image());
    std::string text = ArchiveSummary(*tiles) + "\n";
    for (std::int32_t tile = 0; tile < tiles->Count(); ++tile) {
        // A short hash, as git shortens commits: enough to see that a tile changed.
        char hash[16];
        std::snprintf(hash, sizeof hash, "%08" PRIx32, std::uint32_t(ColorHash(reader, tile) >> 32));
        text +=
            "tile " + std::to_string(tile) + ": " + FlagText(kind, tiles->GetAttr(tile)) + "; pixels " + hash + "\n";
        if (text.size() > 1 << 16) {
            out << text;
            text.clear();
        }
    }
    out << text;
    return 0;
}
