/*
 * Registers five subcommands with CLI11 and runs the one that was parsed. The constructor binds
 * every option to the one shared FArgs, which parsing fills and Run hands to the command's
 * function. Run belongs after parsing, and only when Parsed() is true. A TUsageError or TFileError
 * from a command ends here as a message and exit status 2.
 */
#include "team.h"

#include <ostream>

#include "files.h"

TTeamCommands::TTeamCommands(CLI::App& app) {
    FDiff = app.add_subcommand("diff", "What changed from one archive to another; exit 0 same, 1 different, 2 trouble");
    FDiff->add_option("OLD", FArgs.Old, "Tile archive before")->required();
    FDiff->add_option("NEW", FArgs.New, "Tile archive after")->required();
    FDiff->add_flag("--json", FArgs.Json, "One JSON object instead of text");
    FDiff->add_option("--image", FArgs.Image, "PNG to write: NEW's sheet with the changed and added tiles outlined");

    FShow = app.add_subcommand("show", "One line per tile (number, flags, a hash of its colours), for git diff");
    FShow->add_option("ARCHIVE", FArgs.Archive, "Tile archive")->required();

    FMerge = app.add_subcommand(
        "merge", "Three-way merge of archives tile by tile, written over OURS; exit 0 merged, 1 conflict, 2 trouble");
    // Positionals fill in the order they are added, which has to match the driver line git-setup
    // registers: "merge %O %A %B".
    FMerge->add_option("BASE", FArgs.Base, "The common ancestor")->required();
    FMerge->add_option("OURS", FArgs.Ours, "Our archive: the result replaces it")->required();
    FMerge->add_option("THEIRS", FArgs.Theirs, "Their archive")->required();

    FGitSetup = app.add_subcommand("git-setup", "Sets up the git repository here to diff and merge archives with tia");
    // RunGitSetup quotes this as one shell word, so it takes a path without arguments: "tia -x"
    // would become 'tia -x'.
    FGitSetup->add_option("--program", FArgs.Program, "How git is to start tia (default: tia, from the PATH)");

    FPreview = app.add_subcommand("preview", "A PNG of an archive's sheet with each tile's number and flag marks");
    FPreview->add_option("ARCHIVE", FArgs.Archive, "Tile archive")->required();
    FPreview->add_option("-o,--output", FArgs.Output, "PNG to write")->required();
    FPreview->add_option("--scale", FArgs.Scale, "Pixels per sheet pixel, 1 to 16 (default 1)")
        ->check(CLI::Range(1, 16));
}

bool TTeamCommands::Parsed() const {
    return FDiff->parsed() || FShow->parsed() || FMerge->parsed() || FGitSetup->parsed() || FPreview->parsed();
}

int TTeamCommands::Run(std::ostream& out, std::ostream& err) const {
    try {
        if (FDiff->parsed()) return RunDiff(FArgs, out, err);
        if (FShow->parsed()) return RunShow(FArgs, out, err);
        if (FMerge->parsed()) return RunMerge(FArgs, out, err);
        if (FGitSetup->parsed()) return RunGitSetup(FArgs, out, err);
        // Preview is the fallback, untested: with nothing parsed it would start on unfilled
        // arguments.
        return RunPreview(FArgs, out, err);
    } catch (const TUsageError& e) {
        err << e.what() << "\n";
    } catch (const TFileError& e) {
        err << e.File << ": " << e.what() << "\n";
    }
    return 2;
}
