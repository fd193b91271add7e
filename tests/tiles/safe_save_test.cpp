// Saving never destroys the archive already on disk: a failed save leaves it byte for byte. It works
// wherever the archive is writable, keeps the file's owner, group and bits, and writes through links.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "errors.h"
#include "fixtures.h"

namespace {

constexpr uid_t Nobody = 65534;

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}
mode_t ModeOf(const std::string& path) { return StatOf(path).st_mode & 07777; }

std::string LinkText(const std::string& path) {
    char text[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), text, sizeof text);
    return n < 0 ? "(not a link)" : std::string(text, std::size_t(n));
}

// Runs action in a child process that has given up root (when it had it), as a user saving their own work
// would, and returns the message it ended with.
std::string MessageAsNobody(const std::function<void()>& action, rlim_t fileSizeLimit = RLIM_INFINITY) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "(no pipe)";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string message;
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
            message = "(could not give up root)";
        } else {
            // A file size limit makes the writes fail part way, as a full disk would.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (fileSizeLimit != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &limit);
            message = ErrorOf(action);
        }
        const bool sent = write(pipeEnds[1], message.data(), message.size()) == ssize_t(message.size());
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(child failed)";
    return message;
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

    Bytes Saved() const { return ArchiveBytes("TTerrTiles", 20, AttrPattern(20), BmpBytes(Tiles.Bitmap())); }

    TempDir Dir;
    TTerrTiles Tiles;
    const std::string OldPath = Dir.Path("old.tia");
};

TEST_F(SafeSave, ReplacesAnArchiveKeepingItsPermissions) {
    Tiles.SaveToFile(OldPath);
    EXPECT_EQ(ReadFileBytes(OldPath), Saved());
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

TEST_F(SafeSave, PathThatCannotBeAFile) {
    ASSERT_EQ(mkdir(Dir.Path("folder.tia").c_str(), 0755), 0);
    ASSERT_EQ(symlink("loop-b.tia", Dir.Path("loop-a.tia").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.tia", Dir.Path("loop-b.tia").c_str()), 0);
    for (const std::string& path : {Dir.Path("no such folder/a.tia"), Dir.Path("sheet.bmp/a.tia"),
                                    Dir.Path("folder.tia"), Dir.Dir().string(), Dir.Path("loop-a.tia")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ErrorOf([&] { Tiles.SaveToFile(path); }), "Cannot create file " + path);
    }
    EXPECT_EQ(Dir.Entries(),
              (std::vector<std::string>{"folder.tia", "loop-a.tia", "loop-b.tia", "old.tia", "sheet.bmp"}));
    EXPECT_EQ(LinkText(Dir.Path("loop-a.tia")), "loop-b.tia");
}

// The link stays a link and the file it names gets the archive, whether that file existed or not.
TEST_F(SafeSave, SavesThroughSymbolicLinks) {
    ASSERT_EQ(mkdir(Dir.Path("sub").c_str(), 0755), 0);
    const struct {
        const char* Name;
        std::string Link, LinkText, Target;
    } cases[] = {
        {"to an archive", Dir.Path("to-old.tia"), "old.tia", OldPath},
        {"to a file not made yet", Dir.Path("to-new.tia"), "sub/new.tia", Dir.Path("sub/new.tia")},
        {"absolute, in another folder", Dir.Path("sub/abs.tia"), Dir.Path("abs-target.tia"),
         Dir.Path("abs-target.tia")},
        {"relative, up a folder", Dir.Path("sub/up.tia"), "../up-target.tia", Dir.Path("up-target.tia")},
        {"to another link", Dir.Path("chain.tia"), "to-old.tia", OldPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(symlink(c.LinkText.c_str(), c.Link.c_str()), 0);
        Tiles.SaveToFile(c.Link);
        EXPECT_EQ(LinkText(c.Link), c.LinkText);
        EXPECT_EQ(ReadFileBytes(c.Target), Saved());
        TTerrTiles loaded;
        loaded.LoadFromFile(c.Link);
        EXPECT_EQ(loaded.Count(), 20);
    }
    EXPECT_EQ(ModeOf(OldPath), 0640u);
    EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"abs-target.tia", "chain.tia", "old.tia", "sheet.bmp", "sub",
                                                       "to-new.tia", "to-old.tia", "up-target.tia"}));
}

TEST_F(SafeSave, KeepsOwnerAndGroupOfAnotherUsersArchive) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_EQ(chown(OldPath.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(chmod(OldPath.c_str(), 0664), 0);

    Tiles.SaveToFile(OldPath);
    EXPECT_EQ(ReadFileBytes(OldPath), Saved());
    const struct stat info = StatOf(OldPath);
    EXPECT_EQ(info.st_uid, Nobody);
    EXPECT_EQ(info.st_gid, gid_t(Nobody));
    EXPECT_EQ(info.st_mode & 07777, 0664u);
}

// A user who is not root, with a root-owned archive: the folder's and the file's write permission decide.
TEST_F(SafeSave, AsAnotherUserTheFilesOwnWritePermissionDecides) {
    const Bytes bigOld(100000, 0xAB);  // longer than the new archive, so a write in place must cut it
    const struct {
        const char* Name;
        mode_t FolderMode, FileMode;
        bool Saved;
    } cases[] = {
        {"read-only file, writable folder", 0777, 0444, false},
        {"read-only file, read-only folder", 0555, 0644, false},
        {"writable file, read-only folder: written in place", 0555, 0666, true},
        {"writable file, writable folder", 0777, 0666, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(chmod(Dir.Dir().c_str(), 0700), 0);
        WriteFileBytes(OldPath, bigOld);
        ASSERT_EQ(chmod(OldPath.c_str(), c.FileMode), 0);
        ASSERT_EQ(chmod(Dir.Dir().c_str(), c.FolderMode), 0);

        const std::string message = MessageAsNobody([&] { Tiles.SaveToFile(OldPath); });

        EXPECT_EQ(message, c.Saved ? "" : "Cannot create file " + OldPath);
        EXPECT_EQ(ReadFileBytes(OldPath), c.Saved ? Saved() : bigOld);
        EXPECT_EQ(ModeOf(OldPath), c.FileMode);
        EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"old.tia", "sheet.bmp"}));
    }
}

TEST_F(SafeSave, WriteFailureInPlaceGivesTheUsualMessage) {
    ASSERT_EQ(chmod(OldPath.c_str(), 0666), 0);
    ASSERT_EQ(chmod(Dir.Dir().c_str(), 0555), 0);
    EXPECT_EQ(MessageAsNobody([&] { Tiles.SaveToFile(OldPath); }, 4096), SStreamWrite);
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
