#pragma once
// The commands for archives a team keeps in git: diff, show, merge, git-setup and preview. Each returns its
// exit status; trouble with a file or the command line is status 2, with the message on standard error.
#include <CLI/CLI.hpp>
#include <iosfwd>
#include <string>

struct TTeamArgs {
    std::string Old, New, Base, Ours, Theirs, Archive, Image, Output, Program = "tia";
    int Scale = 1;
    bool Json = false;
};

int RunDiff(const TTeamArgs& args, std::ostream& out, std::ostream& err);
int RunShow(const TTeamArgs& args, std::ostream& out, std::ostream& err);
int RunMerge(const TTeamArgs& args, std::ostream& out, std::ostream& err);
int RunGitSetup(const TTeamArgs& args, std::ostream& out, std::ostream& err);
int RunPreview(const TTeamArgs& args, std::ostream& out, std::ostream& err);

// Adds the five commands to tia's command line; Run runs the one that was parsed.
class TTeamCommands {
public:
    explicit TTeamCommands(CLI::App& app);
    bool Parsed() const;
    int Run(std::ostream& out, std::ostream& err) const;

private:
    TTeamArgs FArgs;
    CLI::App *FDiff, *FShow, *FMerge, *FGitSetup, *FPreview;
};
