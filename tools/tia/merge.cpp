// tia merge: a three-way merge of archives tile by tile, for git's merge driver (%O %A %B).
#include <cstring>
#include <optional>
#include <ostream>

#include "files.h"
#include "team.h"
#include "tilepixels.h"

namespace {

enum class TSide { Either, Ours, Theirs };

// One side of the merge: its archive and its sheet's tiles.
struct TSideTiles {
    std::unique_ptr<TAttrTiles> Tiles;
    std::unique_ptr<TTileReader> Reader;
    // A sheet cut short would put its missing pixels (read as 0) into the result for good.
    explicit TSideTiles(const std::string& file)
        : Tiles(Open(file)), Reader(std::make_unique<TTileReader>(Tiles->Bitmap().Image())) {
        if (const std::uint64_t missing = MissingBytes(*Tiles))
            throw TFileError(file, ShortSheetText(missing) + "; tia merges only whole archives");
    }
    std::int32_t Count() const { return Tiles->Count(); }
};

// Three values: the one side's change, the change both made alike, or nothing for different changes.
template <class Same>
std::optional<TSide> ThreeWay(Same same) {
    if (same(TSide::Ours, TSide::Theirs)) return TSide::Either;
    if (same(TSide::Theirs, TSide::Either)) return TSide::Ours;
    if (same(TSide::Ours, TSide::Either)) return TSide::Theirs;
    return std::nullopt;
}

// A 24-bit copy of a sheet with the same colours, for tiles whose colours the sheet's own format lacks.
TBitmapImage Rgb24(const TBitmapImage& sheet) {
    TBitmapImage rgb;
    rgb.Reset(sheet.Width, sheet.Height, 24);
    rgb.XPelsPerMeter = sheet.XPelsPerMeter;
    rgb.YPelsPerMeter = sheet.YPelsPerMeter;
    for (int y = 0; y < sheet.Height; ++y)
        for (int x = 0; x < sheet.Width; ++x) rgb.SetPixel(x, y, sheet.Pixel(x, y));
    return rgb;
}

// Puts tile of from into the same place of into, by its colours; false when into's format cannot hold one.
bool CopyTile(const TTileReader& from, std::int32_t tile, TBitmapImage& into) {
    const TTileReader target(into);
    if (target.SameFormat(from)) {
        for (int row = 0; row < TileSize; ++row)
            std::memcpy(into.ScanLine(TTiles::TileY(tile) + row) +
                            std::size_t(TTiles::TileX(tile)) * std::size_t(into.BitCount) / 8,
                        from.RowBytes(tile, row), from.RowSize());
        return true;
    }
    TTileColors colors;
    from.Colors(tile, colors);
    const TPixelFormat format = into.Format();
    for (int y = 0; y < TileSize; ++y)
        for (int x = 0; x < TileSize; ++x) {
            const std::uint8_t* bgr = colors.data() + (std::size_t(y) * TileSize + std::size_t(x)) * 3;
            const TColor color = RGB(bgr[2], bgr[1], bgr[0]);
            const std::uint32_t value = format.ColorToValue(color);
            if (format.ValueToColor(value) != color) return false;
            into.SetPixelValue(TTiles::TileX(tile) + x, TTiles::TileY(tile) + y, value);
        }
    return true;
}

}  // namespace

int RunMerge(const TTeamArgs& args, std::ostream&, std::ostream& err) {
    const TSideTiles base(args.Base), ours(args.Ours), theirs(args.Theirs);
    const TKindInfo& kind = KindOf(*base.Tiles);
    for (const auto& [side, file] : {std::pair{&ours, &args.Ours}, std::pair{&theirs, &args.Theirs}})
        if (&KindOf(*side->Tiles) != &kind)
            throw TFileError(*file, std::string("is ") + KindOf(*side->Tiles).Name + ", the base " + args.Base +
                                        " is " + kind.Name + "; tia merges archives of one kind");
    const TSideTiles* sides[] = {&base, &ours, &theirs};  // by TSide: Either stands for the base here
    auto sideOf = [&](TSide side) -> const TSideTiles& { return *sides[int(side)]; };

    std::vector<std::string> conflicts;
    const std::int32_t nb = base.Count(), no = ours.Count(), nt = theirs.Count();
    std::int32_t count = no;
    if (no == nb)
        count = nt;
    else if (nt != nb && nt != no)
        conflicts.push_back("the tile count: base " + std::to_string(nb) + ", ours " + std::to_string(no) +
                            ", theirs " + std::to_string(nt));

    // Per tile: the flags' byte and where its pixels come from. A tile past a side's count is "none".
    std::vector<std::uint8_t> bytes(std::size_t(count), 0);
    std::vector<TSide> pixels(std::size_t(count), TSide::Either);
    auto has = [&](TSide side, std::int32_t tile) { return tile < sideOf(side).Count(); };
    auto flagsOf = [&](TSide side, std::int32_t tile) {
        return has(side, tile) ? FlagText(kind, sideOf(side).Tiles->GetAttr(tile)) : std::string("no tile");
    };
    auto conflict = [&](std::int32_t tile, const std::string& what) {
        conflicts.push_back("tile " + std::to_string(tile) + ": " + what + "; flags: base " +
                            flagsOf(TSide::Either, tile) + ", ours " + flagsOf(TSide::Ours, tile) + ", theirs " +
                            flagsOf(TSide::Theirs, tile));
    };
    auto sameFlags = [&](std::int32_t tile) {
        return [&, tile](TSide a, TSide b) {
            return has(a, tile) == has(b, tile) &&
                   (!has(a, tile) || sideOf(a).Tiles->GetAttr(tile) == sideOf(b).Tiles->GetAttr(tile));
        };
    };
    auto samePixels = [&](std::int32_t tile) {
        return [&, tile](TSide a, TSide b) {
            return has(a, tile) == has(b, tile) &&
                   (!has(a, tile) || sideOf(a).Reader->Same(tile, *sideOf(b).Reader, tile));
        };
    };
    if (conflicts.empty()) {
        const std::int32_t last = std::max(count, nb);
        for (std::int32_t tile = 0; tile < last; ++tile) {
            const auto flags = ThreeWay(sameFlags(tile));
            const auto from = ThreeWay(samePixels(tile));
            if (tile >= count) {
                // Removed on one side (the side the three-way rule picks lacks it): the other side must
                // have left it as it was.
                if (!flags || !from) conflict(tile, "removed on one side and changed on the other");
                continue;
            }
            if (!flags) conflict(tile, "flags changed on both sides");
            if (!from) conflict(tile, "pixels changed on both sides");
            if (!flags || !from) continue;
            const TSide byteSide = *flags == TSide::Either ? TSide::Ours : *flags;
            bytes[std::size_t(tile)] = sideOf(byteSide).Tiles->GetAttr(tile);
            pixels[std::size_t(tile)] = *from;
        }
    }
    if (!conflicts.empty()) {
        for (const std::string& text : conflicts) err << args.Ours << ": conflict: " << text << "\n";
        err << args.Ours << ": left as it was (ours)\n";
        return 1;
    }

    // The sheet: one side's sheet as it is when every tile's pixels can come from it, else ours with
    // their changed tiles put in, in ours' format where it holds their colours and as 24 bits where not.
    auto whole = [&](TSide side) {
        if (!sideOf(side).Reader->Holds(count - 1) && count > 0) return false;
        for (const TSide from : pixels)
            if (from != TSide::Either && from != side) return false;
        return true;
    };
    const auto result = NewTiles(kind);
    result->SetCount(count);
    for (std::int32_t tile = 0; tile < count; ++tile) result->SetAttr(tile, bytes[std::size_t(tile)]);
    if (whole(TSide::Ours)) {
        result->Bitmap().Assign(ours.Tiles->Bitmap());
    } else if (whole(TSide::Theirs)) {
        result->Bitmap().Assign(theirs.Tiles->Bitmap());
    } else {
        TBitmapImage sheet = ours.Tiles->Bitmap().Image();
        const int rows = (count + TilesPerRow - 1) / TilesPerRow;
        if (sheet.Height < rows * TileSize) sheet.Resize(sheet.Width, rows * TileSize);
        for (std::int32_t tile = 0; tile < count; ++tile) {
            const TSide from = pixels[std::size_t(tile)];
            if (from == TSide::Theirs) {
                if (CopyTile(*theirs.Reader, tile, sheet)) continue;
                // Their colours do not fit ours' table or masks: the whole sheet goes to 24 bits first.
                sheet = Rgb24(sheet);
                CopyTile(*theirs.Reader, tile, sheet);
            }
        }
        result->Bitmap().MutableImage() = std::move(sheet);
    }
    // Nothing to write when the result is ours already, byte for byte.
    bool same = count == no && whole(TSide::Ours);
    for (std::int32_t tile = 0; same && tile < count; ++tile)
        same = bytes[std::size_t(tile)] == ours.Tiles->GetAttr(tile);
    if (!same) OnFile(args.Ours, [&] { result->SaveToFile(args.Ours); });
    return 0;
}
