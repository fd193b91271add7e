// tia diff: what changed from one archive to another, tile by tile, as text, JSON or a picture.
#include <nlohmann/json.hpp>
#include <ostream>

#include "files.h"
#include "picture.h"
#include "pngcodec.h"
#include "team.h"
#include "tilepixels.h"

namespace {

// Frames of the diff's picture: changed tiles red, added ones blue.
constexpr TColor ChangedFrame = RGB(230, 0, 0), AddedFrame = RGB(0, 110, 255);

struct TTileChange {
    // RunDiff's JSON branch uses these values as indexes into its table of words, so 0 must stay
    // "changed", 1 "added" and 2 "removed"; a reordering here has to be made there too.
    enum { Changed, Added, Removed } What;
    std::int32_t Tile;
    // The side that does not exist holds 0: Before for an added tile, After for a removed one.
    // RunDiff leaves that side out of its report, so the 0 is not taken for a real byte.
    std::uint8_t Before = 0, After = 0;  // attribute bytes
    bool Pixels = false;                 // Changed: the colours differ
};

// Tiles are matched by number alone, so a tile inserted at the front makes the later ones compare
// against their shifted neighbours. With 12 tiles in a and 15 in b, 0 to 11 are compared and 12 to
// 14 are added. The result is in ascending tile order.
std::vector<TTileChange> TileChanges(const TAttrTiles& a, const TAttrTiles& b) {
    const TTileReader ra(a.Bitmap().Image()), rb(b.Bitmap().Image());
    std::vector<TTileChange> changes;
    const std::int32_t common = std::min(a.Count(), b.Count());
    for (std::int32_t tile = 0; tile < common; ++tile) {
        const TTileChange change{TTileChange::Changed, tile, a.GetAttr(tile), b.GetAttr(tile),
                                 !ra.Same(tile, rb, tile)};
        // The whole byte is compared, so a difference in a bit that no flag names still counts as
        // a change.
        if (change.Before != change.After || change.Pixels) changes.push_back(change);
    }
    // common equals at least one of the two counts, so at most one of this loop and the next has
    // anything to do.
    for (std::int32_t tile = common; tile < b.Count(); ++tile)
        changes.push_back({TTileChange::Added, tile, 0, b.GetAttr(tile)});
    for (std::int32_t tile = common; tile < a.Count(); ++tile)
        changes.push_back({TTileChange::Removed, tile, a.GetAttr(tile), 0});
    return changes;
}

// Bits without a name are dropped here, which is why RunDiff puts the raw byte beside the names.
// Starting from an explicit array makes a byte with no flags print as [] and not as null.
nlohmann::ordered_json FlagNames(const TKindInfo& kind, std::uint8_t byte) {
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (const TFlagInfo& flag : kind.Flags)
        if (byte & flag.Bit) names.push_back(flag.Name);
    return names;
}

nlohmann::ordered_json SideJson(const std::string& file, const TAttrTiles& tiles) {
    const TBitmapImage& sheet = tiles.Bitmap().Image();
    return {{"file", file},
            {"kind", KindOf(tiles).Name},
            {"count", tiles.Count()},
            {"width", sheet.Width},
            {"height", sheet.Height},
            {"bits_per_pixel", sheet.BitCount},
            {"format", SheetFormatText(sheet)}};
}

// "x" when both say the same, "x -> y" when not.
std::string Both(const std::string& before, const std::string& after) {
    return before == after ? before : before + " -> " + after;
}

}  // namespace

// Returns 0 when the archives are the same and 1 when they differ; failures leave as exceptions.
// JSON is printed in both cases, text only for a difference.
int RunDiff(const TTeamArgs& args, std::ostream& out, std::ostream& err) {
    if (!args.Image.empty()) RefuseOverwritingInputs({args.Old, args.New}, {args.Image});
    const auto a = Open(args.Old);
    const auto b = Open(args.New);
    WarnIfShort(args.Old, *a, err);
    WarnIfShort(args.New, *b, err);
    const TKindInfo &ka = KindOf(*a), &kb = KindOf(*b);
    const TBitmapImage &sa = a->Bitmap().Image(), &sb = b->Bitmap().Image();
    const std::vector<TTileChange> changes = TileChanges(*a, *b);
    const std::string formatA = SheetFormatText(sa), formatB = SheetFormatText(sb);
    // Equal tiles are not enough: kind, format and sheet size count too, so the result can be 1
    // with an empty list of tiles. Kinds are compared by address, which needs KindOf to give one
    // object per kind.
    const bool same =
        changes.empty() && &ka == &kb && formatA == formatB && sa.Width == sb.Width && sa.Height == sb.Height;

    if (!args.Image.empty()) {
        TSheetPicture picture(sb, 1);
        for (const TTileChange& change : changes) {
            // The picture shows the new sheet, and a removed tile's number lies past that sheet's
            // tile count.
            if (change.What == TTileChange::Removed) continue;
            picture.Frame(change.Tile, change.What == TTileChange::Added ? AddedFrame : ChangedFrame);
            picture.Number(change.Tile);
        }
        // The picture is committed before anything goes to out, so a failed write leaves no report
        // behind.
        TOutputs outputs;
        outputs.Add(args.Image, [&](TStream& stream) { WritePng(picture.Image(), stream); });
        outputs.Commit();
    }

    if (args.Json) {
        nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
        for (const TTileChange& change : changes) {
            static const char* const What[] = {"changed", "added", "removed"};
            nlohmann::ordered_json entry = {{"tile", change.Tile}, {"change", What[change.What]}};
            // A side that does not exist gets no keys at all. Each byte is named by its own
            // archive's kind, since the two kinds can differ.
            if (change.What != TTileChange::Added) {
                entry["flags_before"] = FlagNames(ka, change.Before);
                entry["byte_before"] = change.Before;
            }
            if (change.What != TTileChange::Removed) {
                entry["flags_after"] = FlagNames(kb, change.After);
                entry["byte_after"] = change.After;
            }
            if (change.What == TTileChange::Changed) entry["pixels"] = change.Pixels;
            tiles.push_back(std::move(entry));
        }
        out << DumpJson({{"old", SideJson(args.Old, *a)},
                         {"new", SideJson(args.New, *b)},
                         {"same", same},
                         {"tiles", std::move(tiles)}});
        return same ? 0 : 1;
    }
    if (same) return 0;
    std::string text = args.Old + " -> " + args.New + ": " + Both(ka.Name, kb.Name) + "; " +
                       Both(std::to_string(a->Count()), std::to_string(b->Count())) + " tiles; sheet " +
                       Both(std::to_string(sa.Width) + " x " + std::to_string(sa.Height),
                            std::to_string(sb.Width) + " x " + std::to_string(sb.Height)) +
                       ", " + Both(formatA, formatB) + "\n";
    for (const TTileChange& change : changes) {
        text += "tile " + std::to_string(change.Tile) + ": ";
        if (change.What == TTileChange::Added) {
            text += "added, " + FlagText(kb, change.After) + "\n";
        } else if (change.What == TTileChange::Removed) {
            text += "removed, was " + FlagText(ka, change.Before) + "\n";
        } else {
            // TileChanges lists a common tile only when its byte or its pixels differ, so at least
            // one of the two texts follows the number; the semicolon appears only when both do.
            const bool flags = change.Before != change.After;
            if (flags) text += "flags " + FlagText(ka, change.Before) + " -> " + FlagText(kb, change.After);
            if (change.Pixels) text += flags ? "; pixels changed" : "pixels changed";
            text += "\n";
        }
    }
    out << text;
    return 1;
}
