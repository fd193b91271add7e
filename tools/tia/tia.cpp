/*
 * Turns one command line into work on tile archives and returns its exit status. RunTia binds the
 * options of its own five commands to one TArgs, lets TTeamCommands add the others, parses, and
 * calls the Run function of the command given. Extract, pack and flags lock an existing archive
 * before they read or replace it, and write only after their checks. An Open given a TSheetHead
 * reads headers and attribute bytes only; a command that needs the pixels passes null. A
 * TUsageError or TFileError that leaves one of these commands becomes status 2 or 1 at the end of
 * RunTia.
 */
#include "tia.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

#include "errors.h"
#include "filesig.h"
#include "files.h"
#include "flags.h"
#include "importreport.h"
#include "pngcodec.h"
#include "streams.h"
#include "team.h"

namespace {

// Tiles first .. last - 1 with any flag set.
std::int64_t FlaggedTiles(const TAttrTiles& tiles, std::int32_t first, std::int32_t last) {
    std::int64_t flagged = 0;
    // Counts tiles, not flags: a tile with both flags set adds 1, and one with only bits outside
    // FlagMask adds nothing.
    for (std::int32_t tile = first; tile < last; ++tile) flagged += (tiles.GetAttr(tile) & FlagMask) != 0;
    return flagged;
}

// Names the compression number as the file states it. Other values, such as those for embedded
// JPEG or PNG data, come out as "unknown".
const char* CompressionName(std::uint32_t compression) {
    switch (compression) {
        case 0:
            return "BI_RGB";
        case 1:
            return "BI_RLE8";
        case 2:
            return "BI_RLE4";
        case 3:
            return "BI_BITFIELDS";
        default:
            return "unknown";
    }
}

// The versions of a BMP header are told apart by their size alone. InfoOf reports the number
// beside the name, so "other" still shows what was found.
const char* HeaderName(std::uint32_t size) {
    switch (size) {
        case 12:
            return "core";
        case 40:
            return "info";
        case 52:
            return "v2";
        case 56:
            return "v3";
        case 108:
            return "v4";
        case 124:
            return "v5";
        default:
            return "other";
    }
}

// Builds the one record that both forms of info print, so text and JSON cannot disagree. The
// ordered JSON type keeps the keys in the order written here.
nlohmann::ordered_json InfoOf(const std::string& file, const TAttrTiles& tiles, const TSheetHead& sheet) {
    const TKindInfo& kind = KindOf(tiles);
    std::int64_t flagged[FlagCount] = {};
    for (std::int32_t i = 0; i < tiles.Count(); ++i)
        for (int bit = 0; bit < FlagCount; ++bit) flagged[bit] += tiles.GetAttr(i) >> bit & 1;
    nlohmann::ordered_json flags;
    // The count of bit n goes under the name of Flags[n], so a kind's table must list its flags in
    // bit order.
    for (int bit = 0; bit < FlagCount; ++bit) flags[kind.Flags[bit].Name] = flagged[bit];
    return {{"file", file},
            {"kind", kind.Name},
            {"count", tiles.Count()},
            {"width", sheet.Width},
            {"height", sheet.Height},
            {"bits_per_pixel", sheet.BitCount},
            {"compression", CompressionName(sheet.FileCompression)},
            {"header", HeaderName(sheet.FileHeaderSize)},
            {"header_size", sheet.FileHeaderSize},
            {"file_size", OnFile(file, [&] { return std::filesystem::file_size(file); })},
            {"missing_bytes", sheet.MissingBytes},
            {"flags", flags}};
}

void PrintInfo(std::ostream& out, const nlohmann::ordered_json& info) {
    const auto& flags = info["flags"];
    // Strings are taken out with get because a JSON string sent straight to the stream would be
    // printed in quotes; numbers print the same either way.
    out << info["file"].get<std::string>() << ": " << info["kind"].get<std::string>() << ", " << info["count"]
        << " tiles\n"
        << "  sheet: " << info["width"] << " x " << info["height"] << ", " << info["bits_per_pixel"]
        << " bits per pixel, " << info["compression"].get<std::string>() << ", " << info["header"].get<std::string>()
        << " header (" << info["header_size"] << " bytes)\n"
        << "  file: " << info["file_size"] << " bytes";
    if (info["missing_bytes"] != 0) out << ", " << info["missing_bytes"] << " bytes of the sheet missing (read as 0)";
    out << "\n  flagged:";
    // The first flag follows the colon after a space, later ones after a comma, as in "flagged:
    // pass 12, target 3".
    const char* separator = " ";
    for (const auto& [name, count] : flags.items()) {
        out << separator << name << " " << count;
        separator = ", ";
    }
    out << "\n";
}

std::string FlagFileText(const TAttrTiles& tiles, const std::string& path) {
    return FlagFileFormat(path) == "csv" ? FlagsCsv(tiles) : DumpJson(FlagsJson(tiles));
}

// One set of fields serves all five commands, which works because exactly one command is parsed
// per run. The meaning can differ by command: FlagFile is written by extract but read by pack, and
// Force lets pack replace an output but lets flags rewrite a short sheet.
struct TArgs {
    std::vector<std::string> Files;
    std::string Archive, Sheet, Output, FlagFile, Kind, Format;
    std::vector<std::string> Set, Clear;
    bool Json = false, Strict = false, Force = false, KeepFlags = false;
};

int RunInfo(const TArgs& args, std::ostream& out, std::ostream& err) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    const int status = EachFile(args.Files, err, [&](const std::string& file) {
        // The headers and attribute bytes only: the pixels say nothing info reports.
        TSheetHead sheet;
        const auto tiles = Open(file, &sheet);
        // The record is complete before anything is printed or stored, so a file that fails here
        // leaves no partial entry.
        const nlohmann::ordered_json info = InfoOf(file, *tiles, sheet);
        if (args.Json)
            all.push_back(info);
        else
            PrintInfo(out, info);
    });
    // Written once after the last file, so the output is a single array even for one archive or
    // none that loaded.
    if (args.Json) out << DumpJson(all);
    return status;
}

// Each archive is judged by itself: a TFileError marks that file as bad and the loop goes on,
// while status stays 1 once any file has failed. With --json the errors go into the array on the
// normal output, not to err.
int RunCheck(const TArgs& args, std::ostream& out, std::ostream& err) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    int status = 0;
    for (const std::string& file : args.Files) {
        try {
            const auto tiles = Open(file);
            // Open accepts a sheet that ends early, so the shortage is turned into an error here
            // and reported by the catch below like a failed load.
            if (const std::uint64_t missing = MissingBytes(*tiles))
                throw TFileError(file, ErrorBoxText(ShortSheetText(missing)));
            const char* kind = KindOf(*tiles).Name;
            if (args.Json)
                all.push_back({{"file", file}, {"ok", true}, {"kind", kind}, {"count", tiles->Count()}});
            else
                out << file << ": ok, " << kind << ", " << tiles->Count() << " tiles\n";
        } catch (const TFileError& e) {
            status = 1;
            if (args.Json)
                all.push_back({{"file", file}, {"ok", false}, {"error", e.what()}});
            else
                err << file << ": " << e.what() << "\n";
        }
    }
    if (args.Json) out << DumpJson(all);
    return status;
}

// "bmp" or "png": --format, else the output's extension (a name without .png gets the sheet as stored).
std::string SheetFormat(const TArgs& args) {
    // The option's check has already turned the value into lower case "bmp" or "png", so callers
    // can compare it directly.
    if (!args.Format.empty()) return args.Format;
    const auto dot = args.Output.rfind('.');
    // Only the text after the last dot counts: "Sheet.PNG" gives png, while "out.png/sheet" leaves
    // "png/sheet" and gives bmp.
    return dot != std::string::npos && AsciiLower(args.Output.substr(dot + 1)) == "png" ? "png" : "bmp";
}

int RunExtract(const TArgs& args) {
    // The result is dropped: the call is made early so that a flag file name it rejects stops the
    // command before the archive is opened.
    if (!args.FlagFile.empty()) FlagFileFormat(args.FlagFile);
    RefuseOverwritingInputs({args.Archive}, {args.Output, args.FlagFile});
    const bool png = SheetFormat(args) == "png";
    // Held while the archive is read and copied: no writer replaces it in between.
    const TLockedFile lock(args.Archive);
    TSheetHead sheet;
    // A PNG is encoded from decoded pixels, so the whole sheet is read. The stored form is copied
    // byte for byte below and needs only the headers and flags.
    const auto tiles = Open(args.Archive, png ? nullptr : &sheet, &lock);
    TOutputs outputs;
    if (png) {
        outputs.Add(args.Output, [&](TStream& stream) { WritePng(tiles->Bitmap().Image(), stream); });
    } else {
        // The sheet exactly as stored: everything after the attribute bytes, copied from the open archive.
        const std::uint64_t sheetAt = tiles->SheetOffset();
        // This must come before the subtraction below, which is unsigned: a file of 1000 bytes
        // with its sheet at 1020 would otherwise ask for a huge copy. A size equal to the offset
        // is refused too, as no sheet byte would be left.
        if (!lock.Locked() || lock.Size() <= sheetAt) throw TFileError(args.Archive, ErrorBoxText(SArchiveChanged));
        outputs.AddCopy(args.Output, lock.Handle(), sheetAt, lock.Size() - sheetAt);
    }
    if (!args.FlagFile.empty()) {
        const std::string text = FlagFileText(*tiles, args.FlagFile);
        outputs.Add(args.FlagFile, text.data(), text.size());
    }
    // The sheet and the flag file are committed by one call, after both have been prepared; an
    // exception above leaves the function before it.
    outputs.Commit();
    return 0;
}

// What the import rules did to a sheet of that size: columns cut or filled, rows cut, whole tiles lost.
std::vector<std::string> ImportChanges(const TReadFacts& facts, std::int32_t count) {
    std::vector<std::string> changes;
    for (const TReportLine& line : ImportFindings(facts, count)) changes.push_back(LineText(line, PhraseText));
    return changes;
}

// "terrain, 1020 tiles, 116 flagged" for an archive; what else the file is otherwise.
std::string Described(const std::string& file) {
    // This text is only part of pack's refusal message, so no failure to load may escape and take
    // that message's place.
    try {
        TSheetHead sheet;
        const auto tiles = OpenTiles(file, &sheet);
        return std::string(KindOf(*tiles).Name) + ", " + std::to_string(tiles->Count()) + " tiles, " +
               std::to_string(FlaggedTiles(*tiles, 0, tiles->Count())) + " flagged";
    } catch (...) {
        const char* kind = FileKindText(FileKindOf(file));
        return *kind ? kind : "a file tia cannot read";
    }
}

// Both ends are included, unlike FlaggedTiles, whose last is one past the end; callers here pass a
// count less 1. A range of 7 to 7 reads "tile 7".
std::string TileRange(std::int32_t first, std::int32_t last) {
    return first == last ? "tile " + std::to_string(first)
                         : "tiles " + std::to_string(first) + "\u2013" + std::to_string(last);
}

// Builds the new archive in memory and writes it with the single SaveToFile at the end, so every
// refusal on the way comes before the output is touched. The order of the flags matters: those of
// the old archive go in first, then those of the flag file over them.
int RunPack(const TArgs& args, std::ostream& err) {
    // The pointer is followed without a test because the --kind option is required and admits only
    // the names of the two kinds.
    const TKindInfo& kind = *KindByName(args.Kind);
    RefuseOverwritingInputs({args.Sheet, args.FlagFile}, {args.Output});
    // An archive already there is not lost by a slip: it stays unless --force or --keep-flags says what
    // becomes of it, and it is locked from here to the rename.
    std::unique_ptr<TLockedFile> lock;
    std::unique_ptr<TAttrTiles> old;
    std::error_code missing;
    if (std::filesystem::exists(args.Output, missing)) {
        if (!args.Force && !args.KeepFlags) {
            err << args.Output << " exists: " << Described(args.Output)
                << "; nothing was written (--force replaces it, --keep-flags keeps its flags)\n";
            return 1;
        }
        lock = std::make_unique<TLockedFile>(args.Output);
        if (args.KeepFlags) {
            TSheetHead sheet;
            old = Open(args.Output, &sheet, lock.get());
            // Kinds are compared by address, so KindOf and KindByName must refer to the same
            // object for a kind; a copied TKindInfo would make equal kinds look different.
            if (&KindOf(*old) != &kind)
                throw TFileError(args.Output, "is " + std::string(KindOf(*old).Name) +
                                                  "; --keep-flags keeps flags of the same kind; nothing was written.");
        }
    } else if (args.KeepFlags) {
        throw TFileError(args.Output, "does not exist, so it has no flags to keep; nothing was written.");
    }
    std::map<std::int32_t, std::uint8_t> bytes;
    if (!args.FlagFile.empty()) {
        FlagFileFormat(args.FlagFile);
        // Read before the import, but the tile numbers can be checked only once the sheet has
        // given its tile count.
        bytes = OnFile(args.FlagFile, [&] { return ReadFlagFile(args.FlagFile, kind); });
    }
    // What the editor does: New of the kind, Import, the flags ticked, Save.
    const auto tiles = NewTiles(kind);
    TReadFacts facts;
    try {
        // A BMP the archive stores as it is has its pixels copied from the file at the save, never held whole.
        OnFile(args.Sheet, [&] {
            // ImportBitmap is the fallback for a sheet that ImportStoredBitmap declines by
            // returning false. Both fill the same facts, so the report below does not depend on
            // which one ran.
            if (!tiles->ImportStoredBitmap(args.Sheet, &facts)) tiles->ImportBitmap(args.Sheet, &facts);
        });
    } catch (const TFileError& e) {
        RethrowNamed(e, false);
    }
    // The editor offers no Save for a set without tiles.
    if (tiles->Count() == 0) throw TFileError(args.Sheet, ErrorBoxText(SNoTiles));
    const std::vector<std::string> changes = ImportChanges(facts, tiles->Count());
    // Printed before the --strict test, so a refused sheet still shows what would have been cut or
    // filled.
    for (const std::string& change : changes) err << args.Sheet << ": " << change << "\n";
    if (args.Strict && !changes.empty())
        throw TFileError(args.Sheet, "the sheet does not fit the archive as it is (--strict); nothing was written.");
    for (const auto& [tile, byte] : bytes) {
        // Tiles count from 0, so a sheet of 1020 tiles ends at 1019 and 1020 is refused. The map
        // is sorted, so the message names the lowest number that does not fit.
        if (tile >= tiles->Count())
            throw TFileError(args.FlagFile, ErrorBoxText("tile " + std::to_string(tile) + " is not in the sheet's " +
                                                         std::to_string(tiles->Count()) + " tiles"));
    }
    if (old) {
        // As the editor's Import into an open set: each tile keeps its attribute byte by number.
        const std::int32_t kept = std::min(old->Count(), tiles->Count());
        // The whole byte is copied, bits outside FlagMask included. With 1020 old tiles and a
        // sheet of 1000, tiles 0 to 999 keep their bytes and the flags of 1000 to 1019 are
        // reported as dropped; in a sheet that grew, the added tiles keep the bytes they have
        // after the import.
        for (std::int32_t tile = 0; tile < kept; ++tile) tiles->SetAttr(tile, old->GetAttr(tile));
        err << args.Output << ": kept the flags of " << TileRange(0, kept - 1) << ", " << FlaggedTiles(*old, 0, kept)
            << " flagged\n";
        if (old->Count() > kept)
            err << args.Output << ": dropped the flags of " << TileRange(kept, old->Count() - 1) << ", "
                << FlaggedTiles(*old, kept, old->Count()) << " flagged, beyond the sheet's " << kept << " tiles\n";
    }
    // Applied after the kept flags, so the flag file wins for the tiles it lists and leaves the
    // others alone.
    for (const auto& [tile, byte] : bytes) tiles->SetAttr(tile, byte);
    // The lock is handed over only when it is really held. Null covers both a new output and an
    // existing one whose lock was not obtained.
    OnFile(args.Output, [&] { tiles->SaveToFile(args.Output, lock && lock->Locked() ? lock.get() : nullptr); });
    return 0;
}

// Lists the flags when no change is asked for. Otherwise all --set and --clear options are
// gathered into two masks per tile, applied in memory, and saved only if some byte differs.
int RunFlags(const TArgs& args, std::ostream& out) {
    // The tiles of a change, "all" made concrete once the count is known.
    auto tilesOf = [](const TFlagChange& change, std::int32_t count) {
        auto tiles = change.Tiles;
        // Ranges include their last tile, so "all" of 20 tiles is 0 to 19. An archive without
        // tiles gets no range, since it would run from 0 to -1.
        if (change.AllTiles && count > 0) tiles.emplace_back(0, count - 1);
        return tiles;
    };
    std::vector<TFlagChange> set, clear;
    // Parsed before the lock is taken, so text that ParseFlagChange rejects never waits for
    // another writer.
    for (const std::string& text : args.Set) set.push_back(ParseFlagChange(text));
    for (const std::string& text : args.Clear) clear.push_back(ParseFlagChange(text));
    // Locked from the read to the rename: a second writer waits, then changes what this one wrote.
    const TLockedFile lock(args.Archive);
    TSheetHead sheet;
    auto tiles = Open(args.Archive, &sheet, &lock);
    if (set.empty() && clear.empty()) {
        out << (args.Json ? DumpJson(FlagsJson(*tiles)) : FlagsCsv(*tiles));
        return 0;
    }
    // Every change is checked before the first is made.
    const TKindInfo& kind = KindOf(*tiles);
    // One byte per tile and direction. Repeated or overlapping options simply combine, so their
    // order on the command line does not matter.
    std::vector<std::uint8_t> setBits(std::size_t(tiles->Count()), 0), clearBits(setBits.size(), 0);
    for (auto* changes : {&set, &clear}) {
        auto& bits = changes == &set ? setBits : clearBits;
        for (const TFlagChange& change : *changes) {
            std::uint8_t mask = 0;
            try {
                // Names can be resolved only now, because which ones are valid depends on the kind
                // of the archive just opened.
                mask = NamedFlagBits(kind, change.Names);
            } catch (const TUsageError& e) {
                throw TUsageError(args.Archive + ": " + e.what());
            }
            for (const auto& [first, last] : tilesOf(change, tiles->Count())) {
                // Tested before the marking loop, which would otherwise index past the end of the
                // masks: with 20 tiles, a range ending at 20 is refused.
                if (last >= tiles->Count())
                    throw TUsageError(args.Archive + ": tile " + std::to_string(last) + " is beyond its " +
                                      std::to_string(tiles->Count()) + " tiles");
                for (std::int32_t tile = first; tile <= last; ++tile) bits[std::size_t(tile)] |= mask;
            }
        }
    }
    bool changed = false;
    for (std::int32_t tile = 0; tile < tiles->Count(); ++tile) {
        const auto i = std::size_t(tile);
        // Only the same flag on the same tile conflicts; setting one flag and clearing another is
        // fine. Earlier tiles may already be updated when this throws, but only in memory, so the
        // file stays as it was.
        if (setBits[i] & clearBits[i])
            throw TUsageError(args.Archive + ": tile " + std::to_string(tile) + " has a flag both set and cleared");
        const std::uint8_t old = tiles->GetAttr(tile);
        // Flags not named keep their value, as do bits beyond the two flags: with old 0x0d, set
        // 0x02 and clear 0x01, the result is 0x0e. The cast brings the int arithmetic back to a
        // byte.
        const auto updated = std::uint8_t((old | setBits[i]) & ~clearBits[i]);
        changed = changed || updated != old;
        tiles->SetAttr(tile, updated);
    }
    // An archive whose flags already read so is left untouched, sheet bytes and all.
    if (!changed) return 0;
    // Writing a short sheet back would make its missing pixels part of the file for good.
    if (const std::uint64_t missing = sheet.MissingBytes) {
        if (!args.Force)
            throw TFileError(args.Archive, ShortSheetText(missing) +
                                               "; writing it would keep the missing pixels as 0 for "
                                               "good (--force writes it anyway).");
        // The first Open read no pixels, and SaveToFile needs them, so the archive is read again
        // in full under the same lock. The updated bytes are then carried over to that copy.
        const auto whole = Open(args.Archive, nullptr, &lock);
        for (std::int32_t tile = 0; tile < tiles->Count(); ++tile) whole->SetAttr(tile, tiles->GetAttr(tile));
        OnFile(args.Archive, [&] { whole->SaveToFile(args.Archive, &lock); });
        return 0;
    }
    // Only the attribute bytes are new: the sheet's bytes are copied from the archive as they are.
    OnFile(args.Archive, [&] { tiles->SaveFlagsToFile(args.Archive, &lock); });
    return 0;
}

}  // namespace

// The options are bound to args and to team by reference, so both must be set up before the parse
// and live until the command has run.
int RunTia(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("Inspects, checks, unpacks, packs and re-flags Korrabin tile archives (.TIA).", "tia");
    app.set_version_flag("--version", std::string("tia ") + TIA_VERSION);
    // Exactly one command per run; the sharing of TArgs and the final return of RunFlags rely on
    // it.
    app.require_subcommand(1);
    TArgs args;
    const std::string flagHelp =
        "flag names (any case): terrain pass, target; items push, box; tiles \"all\" for every tile";

    auto* info = app.add_subcommand("info", "Kind, tile count, sheet format, file size and flag counts of archives");
    info->add_option("FILE", args.Files, "Tile archives")->required();
    info->add_flag("--json", args.Json, "One JSON array of objects instead of text");

    auto* check =
        app.add_subcommand("check", "Loads archives as the editor's Open does; exit 1 when any does not load");
    check->add_option("FILE", args.Files, "Tile archives")->required();
    check->add_flag("--json", args.Json, "One JSON array of objects instead of text");

    auto* extract = app.add_subcommand("extract", "Writes an archive's sheet as stored (or as a PNG), and its flags");
    extract->add_option("ARCHIVE", args.Archive, "Tile archive")->required();
    extract->add_option("-o,--output", args.Output, "The sheet's file: BMP, or PNG when it ends in .png")->required();
    extract->add_option("--format", args.Format, "bmp (the sheet as stored) or png, whatever the name")
        ->transform(CLI::IsMember({"bmp", "png"}, CLI::ignore_case));
    extract->add_option("--flags", args.FlagFile, "Flag file to write: .csv or .json");

    auto* pack =
        app.add_subcommand("pack", "Makes an archive from a BMP or PNG sheet, as the editor's New, Import and Save");
    pack->add_option("--kind", args.Kind, "terrain or items")
        ->required()
        ->transform(CLI::IsMember({TerrainKind.Name, ItemsKind.Name}, CLI::ignore_case));
    pack->add_option("SHEET", args.Sheet, "BMP or PNG file")->required();
    pack->add_option("-o,--output", args.Output, "Tile archive to write")->required();
    pack->add_option("--flags", args.FlagFile, "Flag file to read: .csv or .json");
    pack->add_flag("--strict", args.Strict, "Exit 1 and write nothing when the import rules cut or fill the sheet");
    pack->add_flag("--force", args.Force, "Replace an existing OUTPUT");
    pack->add_flag("--keep-flags", args.KeepFlags,
                   "Replace an existing archive of the kind, keeping each tile's flags by number");

    auto* flags = app.add_subcommand("flags", "Lists the flags of each tile, or sets and clears them");
    flags->add_option("ARCHIVE", args.Archive, "Tile archive")->required();
    flags->add_option("--set", args.Set, "TILES:FLAGS to set, e.g. 3,7-12:pass,target; " + flagHelp);
    flags->add_option("--clear", args.Clear, "TILES:FLAGS to clear, e.g. 0-9:target");
    flags->add_flag("--json", args.Json, "List as JSON instead of CSV");
    flags->add_flag("--force", args.Force, "Rewrite an archive whose sheet is shorter than its headers say");
    // Built before the names are checked below, so that the team commands are among those found.
    const TTeamCommands team(app);

    // CLI11 would only say that a command is required.
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        // With an empty filter the call returns every command defined; without an argument it
        // would return only those parsed, which is none yet. A first argument that starts with a
        // dash, such as --help, is left to the parser.
        for (const CLI::App* command : app.get_subcommands({})) known = known || command->get_name() == argv[1];
        if (!known) {
            err << "Unknown command \"" << argv[1]
                << "\"; the commands are info, check, extract, pack, flags, diff, show, merge, git-setup and preview\n"
                << "Run with --help for more information.\n";
            return 2;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive as ParseError, with exit code 0. The library's
        // other codes are all folded into 2.
        return app.exit(e, out, err) == 0 ? 0 : 2;
    }

    // Outside the try below because these commands report their own trouble and return a finished
    // status.
    if (team.Parsed()) return team.Run(out, err);
    try {
        if (info->parsed()) return RunInfo(args, out, err);
        if (check->parsed()) return RunCheck(args, out, err);
        if (extract->parsed()) return RunExtract(args);
        if (pack->parsed()) return RunPack(args, err);
        return RunFlags(args, out);
    } catch (const TUsageError& e) {
        // No file name is put in front: RunFlags has already added the archive to the messages
        // that concern it.
        err << e.what() << "\n";
        return 2;
    } catch (const TFileError& e) {
        err << e.File << ": " << e.what() << "\n";
        return 1;
    }
}
