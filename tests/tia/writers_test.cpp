// A real tia process that writes: killed part way, under a file size limit, on a full or read-only disk,
// and two of them, or tia and a save through the tile core, on one archive at once. The target is always
// the old archive or the new one, nothing else is left in its folder, and no change is lost.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "streams.h"
#include "tia_support.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TChild {
    pid_t Pid = -1;
    std::string ErrFile;
};

// Starts tia with args in dir, its standard error into a file; fileSizeLimit 0 for none. withoutProc runs
// it where /proc is empty, so its new file needs a name from the start.
TChild Start(const std::string& folder, const std::vector<std::string>& args, rlim_t fileSizeLimit = 0,
             bool withoutProc = false) {
    static int runs = 0;
    TChild child;
    child.ErrFile = (std::filesystem::temp_directory_path() /
                     ("tia-err-" + std::to_string(getpid()) + "-" + std::to_string(++runs)))
                        .string();
    std::vector<std::string> line;
    if (withoutProc) line = {"/usr/bin/unshare", "-m", "sh", "-c", "mount -t tmpfs none /proc && exec \"$0\" \"$@\""};
    line.push_back(TIA_PROGRAM);
    line.insert(line.end(), args.begin(), args.end());
    child.Pid = fork();
    if (child.Pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(120);
        const int err = open(child.ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || dup2(err, 2) < 0) _exit(121);
        if (fileSizeLimit) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        for (std::string& arg : line) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(122);
    }
    return child;
}

// Exit status, or 128 + the signal that ended it; and what it wrote to standard error.
std::pair<int, std::string> Finish(const TChild& child) {
    int status = 0;
    if (waitpid(child.Pid, &status, 0) != child.Pid) return {-1, ""};
    const Bytes err = ReadFileBytes(child.ErrFile);
    std::filesystem::remove(child.ErrFile);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), std::string(err.begin(), err.end())};
}

// 3,000 tiles at 24 bits, 9 MB: big enough that a write takes a while.
const Bytes& BigSheet() {
    static const Bytes sheet = BmpBytes(320, 9600, 24);
    return sheet;
}
const Bytes& BigArchive() {
    static const Bytes archive = ArchiveBytes("TTerrTiles", 3000, Bytes(3000, 0), BigSheet());
    return archive;
}

// Kills at delays spread over a whole run: each leaves the old archive or the new one and nothing else.
TEST(KilledWrite, LeavesTheOldArchiveOrTheNewOneAndNoTemporaryFile) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        bool WithoutProc;
    };
    const Case cases[] = {
        {"flags, sheet copied", {"flags", "a.tia", "--set", "all:pass"}, false},
        {"pack, sheet written",
         {"pack", "--kind", "terrain", "s.bmp", "-o", "a.tia", "--force", "--flags", "f.csv"},
         false},
        {"flags, named new file", {"flags", "a.tia", "--set", "all:pass"}, true},
        {"pack, named new file",
         {"pack", "--kind", "terrain", "s.bmp", "-o", "a.tia", "--force", "--flags", "f.csv"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer cannot run without /proc.
        if (c.WithoutProc) continue;
#endif
        TempDir dir;
        WriteFileBytes(dir.Path("s.bmp"), BigSheet());
        WriteFileBytes(dir.Path("f.csv"), Text("tile,pass,target\n5,1,1\n"));
        WriteFileBytes(dir.Path("a.tia"), BigArchive());
        // A run to its end: the new archive, and how long it takes.
        const auto start = Clock::now();
        auto [status, err] = Finish(Start(dir.Dir(), c.Args, 0, c.WithoutProc));
        if (c.WithoutProc && status != 0 && err.find("unshare") != std::string::npos) GTEST_SKIP() << err;
        ASSERT_EQ(status, 0) << err;
        const auto took = Clock::now() - start;
        const Bytes done = ReadFileBytes(dir.Path("a.tia"));
        ASSERT_NE(done, BigArchive());
        const std::vector<std::string> entries = dir.Entries();
        // SIGKILL cannot be caught: only a new file without a name leaves nothing then.
        std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP};
        if (!c.WithoutProc) signals.push_back(SIGKILL);
        const int kills = 8;
        for (int i = 0; i < kills; ++i) {
            WriteFileBytes(dir.Path("a.tia"), BigArchive());
            const int signal = signals[std::size_t(i) % signals.size()];
            const TChild child = Start(dir.Dir(), c.Args, 0, c.WithoutProc);
            std::this_thread::sleep_for(took * (i + 1) / (kills + 1));
            kill(child.Pid, signal);
            const auto [killedStatus, killedErr] = Finish(child);
            SCOPED_TRACE("kill " + std::to_string(i) + " with signal " + std::to_string(signal) + ", exit " +
                         std::to_string(killedStatus) + " " + killedErr);
            EXPECT_EQ(dir.Entries(), entries);
            const Bytes now = ReadFileBytes(dir.Path("a.tia"));
            EXPECT_TRUE(now == BigArchive() || now == done) << now.size();
        }
    }
}

TEST(KilledWrite, AFileSizeLimitIsAWriteErrorWithItsMessage) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"flags", "a.tia", "--set", "all:pass"},
          std::vector<std::string>{"pack", "--kind", "terrain", "s.bmp", "-o", "a.tia", "--force"},
          std::vector<std::string>{"extract", "a.tia", "-o", "out.bmp"}}) {
        SCOPED_TRACE(args[0]);
        TempDir dir;
        WriteFileBytes(dir.Path("s.bmp"), BmpBytes(320, 3200, 24));
        const Bytes archive = ArchiveBytes("TTerrTiles", 1000, Bytes(1000, 0), BmpBytes(320, 3200, 24));
        WriteFileBytes(dir.Path("a.tia"), archive);
        const std::vector<std::string> entries = dir.Entries();
        const auto [status, err] = Finish(Start(dir.Dir(), args, 1 << 20));
        EXPECT_EQ(status, 1);
        const std::string target = args[0] == "extract" ? "out.bmp" : "a.tia";
        EXPECT_EQ(err, target + ": Stream write error (File too large).\n");
        EXPECT_EQ(ReadFileBytes(dir.Path("a.tia")), archive);
        EXPECT_EQ(dir.Entries(), entries);
    }
}

// A small file system of its own, full or read-only; skipped where it cannot be mounted.
TEST(KilledWrite, AFullOrReadOnlyDiskLeavesTheOldArchive) {
    TempDir dir;
    const std::string disk = dir.Path("disk");
    std::filesystem::create_directory(disk);
    if (mount("korrabin-test", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
    struct TUnmount {
        std::string Path;
        ~TUnmount() { umount2(Path.c_str(), MNT_DETACH); }
    } unmount{disk};
    // 700 tiles at 8 bits: 700 KB, which the disk cannot hold twice.
    const Bytes archive = ArchiveBytes("TTerrTiles", 700, Bytes(700, 0), BmpBytes(320, 2240, 8));
    WriteFileBytes(disk + "/a.tia", archive);
    WriteFileBytes(dir.Path("s.bmp"), BmpBytes(320, 2240, 8));
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        unsigned long Mount;
        std::string Said;
    };
    const Case cases[] = {
        {"flags on a full disk",
         {"flags", "a.tia", "--set", "all:pass"},
         0,
         "a.tia: Stream write error (No space left on device).\n"},
        {"pack on a full disk",
         {"pack", "--kind", "terrain", "../s.bmp", "-o", "a.tia", "--force"},
         0,
         "a.tia: Stream write error (No space left on device).\n"},
        {"flags on a read-only disk",
         {"flags", "a.tia", "--set", "all:pass"},
         MS_RDONLY,
         "a.tia: Cannot create file a.tia.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(mount("korrabin-test", disk.c_str(), "tmpfs", MS_REMOUNT | c.Mount, "size=1m"), 0);
        const auto [status, err] = Finish(Start(disk, c.Args));
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, c.Said);
        EXPECT_EQ(ReadFileBytes(disk + "/a.tia"), archive);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(disk)) left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"a.tia"});
    }
}

// Two tia flags at once: the second waits for the first and changes what it wrote.
TEST(TwoWriters, NeitherChangeIsLost) {
    TempDir dir;
    for (int pair = 0; pair < 10; ++pair) {
        SCOPED_TRACE(pair);
        WriteFileBytes(dir.Path("a.tia"), BigArchive());
        const TChild first = Start(dir.Dir(), {"flags", "a.tia", "--set", "0:pass"});
        const TChild second = Start(dir.Dir(), {"flags", "a.tia", "--set", "1:target"});
        const auto [status1, err1] = Finish(first);
        const auto [status2, err2] = Finish(second);
        EXPECT_EQ(status1, 0) << err1;
        EXPECT_EQ(status2, 0) << err2;
        const auto tiles = OpenTiles(dir.Path("a.tia"));
        EXPECT_EQ(tiles->GetAttr(0), 1);
        EXPECT_EQ(tiles->GetAttr(1), 2);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.tia"});
    }
}

// A save through the tile core (the editor's Save) holds the same lock: tia waits for it, then changes
// the saved archive.
TEST(TwoWriters, TiaWaitsForASaveThroughTheTileCore) {
    TempDir dir;
    const std::string path = dir.Path("a.tia");
    WriteFileBytes(path, ArchiveBytes("TTerrTiles", 20, Bytes(20, 0), BmpBytes(320, 64, 8)));
    TTerrTiles tiles;
    tiles.LoadFromFile(path);
    const TChild child = [&] {
        const TLockedFile lock(path);
        EXPECT_TRUE(lock.Locked());
        const TChild started = Start(dir.Dir(), {"flags", "a.tia", "--set", "1:target"});
        // Time for tia to read and write the archive, were it not waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        EXPECT_EQ(waitpid(started.Pid, &status, WNOHANG), 0);
        tiles.SetAttr(0, 1);
        tiles.SaveToFile(path, &lock);
        return started;
    }();
    const auto [status, err] = Finish(child);
    EXPECT_EQ(status, 0) << err;
    const auto saved = OpenTiles(path);
    EXPECT_EQ(saved->GetAttr(0), 1);
    EXPECT_EQ(saved->GetAttr(1), 2);
}

}  // namespace
