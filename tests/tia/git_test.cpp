// tia as git's diff and merge driver, in a real repository: after git-setup, branches that flag or redraw
// different tiles merge, the same tile changed differently is a conflict git reports, and git diff shows tiles.
#include <sys/wait.h>

#include <cstdio>

#include "tia_support.h"

namespace {

const std::string Program = TIA_PROGRAM;

// A repository in a fresh folder, with a HOME of its own and no system settings, so that nothing of the
// machine's git set-up takes part.
class TRepository {
public:
    TRepository() {
        Git("init -q -b main .");
        Git("config user.name Tester");
        Git("config user.email tester@example.org");
    }
    // Runs a shell command line in the repository; its exit status and standard output and error.
    std::pair<int, std::string> Run(const std::string& command) const {
        const std::string line = "cd '" + FDir.Dir().string() + "' && HOME='" + FDir.Dir().string() +
                                 "/.home' GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null " + command + " 2>&1";
        return Shell(line);
    }
    std::string Git(const std::string& words) const {
        const auto [status, out] = Run("git " + words);
        EXPECT_EQ(status, 0) << "git " << words << ": " << out;
        return out;
    }
    std::pair<int, std::string> Tia(const std::string& words) const { return Run("'" + Program + "' " + words); }
    std::string Path(const std::string& name) const { return FDir.Path(name); }

private:
    TempDir FDir;
};

// A repository set up by tia, with GROUND.TIA (20 tiles, no flags) committed on main.
void Start(const TRepository& repo) {
    EXPECT_EQ(repo.Tia("git-setup --program '" + Program + "'").first, 0);
    WriteBmp(repo.Path("sheet.bmp"), 320, 64, 24);
    EXPECT_EQ(repo.Tia("pack --kind terrain sheet.bmp -o GROUND.TIA").first, 0);
    repo.Git("add .gitattributes GROUND.TIA");
    repo.Git("commit -q -m start");
}

void Commit(const TRepository& repo, const std::string& branch, const std::string& change) {
    repo.Git("checkout -q -b " + branch + " main");
    EXPECT_EQ(repo.Tia(change).first, 0) << change;
    repo.Git("commit -q -a -m " + branch);
}

std::string FlagsOf(const TRepository& repo) { return repo.Tia("flags GROUND.TIA").second; }

TEST(Git, SetupWritesItsLinesOnce) {
    TRepository repo;
    WriteFileBytes(repo.Path(".gitattributes"), Text("*.png binary"));
    const auto [status, out] = repo.Tia("git-setup");
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(ReadFileBytes(repo.Path(".gitattributes")),
              Text("*.png binary\n*.TIA diff=tia merge=tia\n*.tia diff=tia merge=tia\n"));
    EXPECT_EQ(repo.Git("config --get diff.tia.textconv"), "tia show\n");
    EXPECT_EQ(repo.Git("config --get merge.tia.driver"), "tia merge %O %A %B\n");
    EXPECT_EQ(repo.Git("config --get merge.tia.name"), "tia: tile archives, tile by tile\n");
    const std::string config = repo.Git("config --list --local");
    const auto again = repo.Tia("git-setup");
    EXPECT_EQ(again, (std::pair<int, std::string>{0, ""}));
    EXPECT_EQ(ReadFileBytes(repo.Path(".gitattributes")),
              Text("*.png binary\n*.TIA diff=tia merge=tia\n*.tia diff=tia merge=tia\n"));
    EXPECT_EQ(repo.Git("config --list --local"), config);
    // A program path with a space is quoted for the shell git starts the drivers with.
    EXPECT_EQ(repo.Tia("git-setup --program '/opt/my tools/tia'").first, 0);
    EXPECT_EQ(repo.Git("config --get merge.tia.driver"), "'/opt/my tools/tia' merge %O %A %B\n");

    TempDir outside;
    const auto [refused, message] = repo.Run("cd '" + outside.Dir().string() + "' && '" + Program + "' git-setup");
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(message, "git-setup: this is not in a git work tree\n");
    EXPECT_TRUE(outside.Entries().empty());
}

TEST(Git, BranchesThatFlagDifferentTilesMerge) {
    TRepository repo;
    Start(repo);
    Commit(repo, "one", "flags GROUND.TIA --set 1:pass");
    Commit(repo, "two", "flags GROUND.TIA --set 5:target");
    const auto [status, out] = repo.Run("git merge -q --no-edit one");
    EXPECT_EQ(status, 0) << out;
    const std::string flags = FlagsOf(repo);
    EXPECT_NE(flags.find("\n1,1,0,1\n"), std::string::npos) << flags;
    EXPECT_NE(flags.find("\n5,0,1,2\n"), std::string::npos) << flags;
    EXPECT_EQ(repo.Tia("check GROUND.TIA").first, 0);
}

TEST(Git, TheSameTileFlaggedDifferentlyIsAConflictAndOursStays) {
    TRepository repo;
    Start(repo);
    Commit(repo, "one", "flags GROUND.TIA --set 3:pass");
    Commit(repo, "two", "flags GROUND.TIA --set 3:target");
    const Bytes ours = ReadFileBytes(repo.Path("GROUND.TIA"));
    const auto [status, out] = repo.Run("git merge --no-edit one");
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("CONFLICT"), std::string::npos) << out;
    EXPECT_NE(out.find("tile 3: flags changed on both sides; flags: base none, ours target, theirs pass"),
              std::string::npos)
        << out;
    EXPECT_NE(repo.Git("status --porcelain").find("UU GROUND.TIA"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(repo.Path("GROUND.TIA")), ours);
    EXPECT_EQ(repo.Tia("check GROUND.TIA").first, 0);
}

TEST(Git, ARedrawAndFlagsOfOtherTilesMergeAndDiffShowsTiles) {
    TRepository repo;
    Start(repo);
    // Branch "art" redraws the sheet's first row with another pattern (8-bit); the flags stay.
    repo.Git("checkout -q -b art main");
    {
        const auto tiles = OpenTiles(repo.Path("GROUND.TIA"));
        TBitmapImage& image = tiles->Bitmap().MutableImage();
        for (int y = 0; y < 32; ++y)
            for (int x = 64; x < 96; ++x) image.SetPixel(x, y, RGB(255, 0, 0));  // tile 2
        tiles->SaveToFile(repo.Path("GROUND.TIA"));
    }
    repo.Git("commit -q -a -m art");
    const std::string diff = repo.Git("diff main art -- GROUND.TIA");
    EXPECT_NE(diff.find("\n-tile 2: none; pixels "), std::string::npos) << diff;
    EXPECT_NE(diff.find("\n+tile 2: none; pixels "), std::string::npos) << diff;
    EXPECT_EQ(diff.find("\n-tile 3:"), std::string::npos) << diff;
    EXPECT_EQ(diff.find("\n+tile 3:"), std::string::npos) << diff;
    Commit(repo, "design", "flags GROUND.TIA --set 7:pass");
    const std::string flagDiff = repo.Git("log -p -1 -- GROUND.TIA");
    EXPECT_NE(flagDiff.find("\n-tile 7: none; pixels "), std::string::npos) << flagDiff;
    EXPECT_NE(flagDiff.find("\n+tile 7: pass; pixels "), std::string::npos) << flagDiff;

    const auto [status, out] = repo.Run("git merge -q --no-edit art");
    EXPECT_EQ(status, 0) << out;
    const auto merged = OpenTiles(repo.Path("GROUND.TIA"));
    EXPECT_EQ(merged->GetAttr(7), 1);
    EXPECT_EQ(merged->Bitmap().Pixel(70, 10), RGB(255, 0, 0));
    const std::string show = repo.Tia("show GROUND.TIA").second;
    const std::string art = repo.Run("git show art:GROUND.TIA > art.tia && '" + Program + "' show art.tia").second;
    EXPECT_EQ(show.substr(0, show.find("tile 7:")), art.substr(0, art.find("tile 7:")));
}

}  // namespace
