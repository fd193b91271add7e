// Saving never destroys the archive already on disk: a failed save leaves it byte for byte.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "errors.h"
#include "fixtures.h"

namespace {
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

const Bytes OldArchive = Cat({Text("Varnsel_Stock"), Text("TTerrTiles"), Le32(0)});

// Twenty terrain tiles on a 24-bit sheet (some 60 KB of archive), and a small old archive to save over.
class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBmp(Dir.Path("sheet.bmp"), 320, 64, 24);
        Tiles.ImportBitmap(Dir.Path("sheet.bmp"));
        SetAttrs(Tiles, AttrPattern(20));
        WriteFileBytes(OldPath, OldArchive);
        ASSERT_EQ(chmod(OldPath.c_str(), 0640), 0);
    }

    TempDir Dir;
    TTerrTiles Tiles;
    const std::string OldPath = Dir.Path("old.tia");
};

TEST_F(SafeSave, ReplacesAnArchiveKeepingItsPermissions) {
    Tiles.SaveToFile(OldPath);
    EXPECT_EQ(ReadFileBytes(OldPath).size(), 47 + BmpBytes(Tiles.Bitmap()).size());
    EXPECT_EQ(ModeOf(OldPath), 0640u);
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"old.tia", "sheet.bmp"}));
}

TEST_F(SafeSave, NewArchiveGetsTheUsualPermissions) {
    const mode_t mask = umask(022);
    umask(mask);

    Tiles.SaveToFile(Dir.Path("new.tia"));
    EXPECT_EQ(ModeOf(Dir.Path("new.tia")), 0666u & ~mask);
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"new.tia", "old.tia", "sheet.bmp"}));
}

TEST_F(SafeSave, FolderThatCannotHoldTheFile) {
    for (const std::string& path : {Dir.Path("no such folder/a.tia"), Dir.Path("sheet.bmp/a.tia")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ErrorOf([&] { Tiles.SaveToFile(path); }), "Cannot create file " + path);
    }
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"old.tia", "sheet.bmp"}));
}

// A read-only folder stops everyone but root, so the save runs in a child that gives up root first.
TEST_F(SafeSave, ReadOnlyFolderLeavesTheOldArchive) {
    ASSERT_EQ(chmod(Dir.Dir().c_str(), 0555), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const std::string message = ErrorOf([&] { Tiles.SaveToFile(OldPath); });
        _exit(message == "Cannot create file " + OldPath ? 0 : message.empty() ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 1: the save went through, 2: another message, 3: could not give up root.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes(OldPath), OldArchive);
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"old.tia", "sheet.bmp"}));
}

// A file size limit makes the writes fail part way, as a full disk would.
TEST_F(SafeSave, WriteFailureLeavesTheOldArchive) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string message = ErrorOf([&] { Tiles.SaveToFile(OldPath); });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, SStreamWrite);
    EXPECT_EQ(ReadFileBytes(OldPath), OldArchive);
    EXPECT_EQ(ModeOf(OldPath), 0640u);
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"old.tia", "sheet.bmp"}));
}

}  // namespace
