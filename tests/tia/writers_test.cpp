// A real tia process that writes: killed part way, under a file size limit, on a full or read-only disk,
// and two of them, or tia and a save through the tile core, on one archive at once. The target is always
// the old archive or the new one, nothing else is left in its folder, and no change is lost.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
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
    // Made here, so that it is there to read also when the child is killed before it runs tia.
    const int err = open(child.ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err < 0) throw std::runtime_error("cannot create " + child.ErrFile);
    child.Pid = fork();
    if (child.Pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(120);
        if (dup2(err, 2) < 0) _exit(121);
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
    close(err);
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

// Whether the child has ended, leaving it to Finish.
bool Ended(const TChild& child) {
    siginfo_t info{};
    return waitid(P_PID, id_t(child.Pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == child.Pid;
}

// Polls what a child does, a moment apart, until ready() or the child ends; false when it ended first.
template <class F>
bool WaitFor(const TChild& child, F ready) {
    while (!ready()) {
        if (Ended(child)) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Once the child runs tia itself, no longer the wrapper or the shell that starts it.
bool WaitForTia(const TChild& child) {
    static const std::filesystem::path tia = std::filesystem::canonical(TIA_PROGRAM);
    const std::string exe = "/proc/" + std::to_string(child.Pid) + "/exe";
    return WaitFor(child, [&] {
        std::error_code error;
        return std::filesystem::read_symlink(exe, error) == tia;
    });
}

// The size of the file tia writes in folder, named or not: a file it holds open there that is none of
// the folder's entries before the run. -1 while it has none.
std::int64_t NewFileSize(const TChild& child, const TempDir& folder, const std::vector<std::string>& entries) {
    const std::string fds = "/proc/" + std::to_string(child.Pid) + "/fd";
    const std::string inside = std::filesystem::canonical(folder.Dir()).string() + "/";
    // The child may end while its files are listed: no step throws.
    std::error_code error;
    for (std::filesystem::directory_iterator fd(fds, error), end; !error && fd != end; fd.increment(error)) {
        std::error_code unread;
        const std::string target = std::filesystem::read_symlink(fd->path(), unread).string();
        if (unread || target.rfind(inside, 0) != 0) continue;
        if (std::find(entries.begin(), entries.end(), target.substr(inside.size())) != entries.end()) continue;
        struct stat info {};
        if (stat(fd->path().c_str(), &info) == 0) return std::int64_t(info.st_size);
    }
    return -1;
}

// Stops the child and waits until it is stopped (true) or has ended (false).
bool Stop(const TChild& child) {
    kill(child.Pid, SIGSTOP);
    siginfo_t info{};
    return waitid(P_PID, id_t(child.Pid), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 && info.si_code == CLD_STOPPED;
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

// Killed at points of its write and at moments spread over its run, tia leaves the old archive or the new
// one and nothing else. A point is where the new file has grown to a share of the archive's size: tia is
// stopped there, signalled and let go on. SIGKILL cannot be caught, so only a new file without a name
// leaves nothing then, and only while it is being written: it comes at the points before the file is
// complete, where /proc lets the new file go unnamed.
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
        const std::vector<std::string> entries = dir.Entries();
        // A run to its end: the new archive, and how long tia takes.
        const TChild whole = Start(dir.Dir(), c.Args, 0, c.WithoutProc);
        const bool ran = WaitForTia(whole);
        const auto start = Clock::now();
        auto [status, err] = Finish(whole);
        if (c.WithoutProc && status != 0 && err.find("unshare") != std::string::npos) GTEST_SKIP() << err;
        ASSERT_EQ(status, 0) << err;
        ASSERT_TRUE(ran);
        const auto took = Clock::now() - start;
        const Bytes done = ReadFileBytes(dir.Path("a.tia"));
        ASSERT_NE(done, BigArchive());
        const auto size = std::int64_t(done.size());

        // The kill, its signal and the outcome: the old archive or the new one, nothing else left.
        auto check = [&](const TChild& child, int signal) {
            const auto [killedStatus, killedErr] = Finish(child);
            SCOPED_TRACE("signal " + std::to_string(signal) + ", exit " + std::to_string(killedStatus) + " " +
                         killedErr);
            EXPECT_EQ(dir.Entries(), entries);
            const Bytes now = ReadFileBytes(dir.Path("a.tia"));
            EXPECT_TRUE(now == BigArchive() || now == done) << now.size();
        };

        struct Point {
            std::int64_t Written;  // the new file's size at least
            int Signal;
        };
        std::vector<Point> points = {{0, SIGTERM}, {size / 3, SIGINT}, {size * 2 / 3, SIGHUP}, {size, SIGTERM}};
        if (!c.WithoutProc)
            for (const std::int64_t written : {std::int64_t(0), size / 3, size * 2 / 3})
                points.push_back({written, SIGKILL});
        for (const Point& point : points) {
            SCOPED_TRACE("at " + std::to_string(point.Written) + " bytes of " + std::to_string(size));
            // A run that got past the point before it was stopped ends as it will and is run again.
            bool killed = false;
            for (int attempt = 0; attempt < 20 && !killed; ++attempt) {
                WriteFileBytes(dir.Path("a.tia"), BigArchive());
                const TChild child = Start(dir.Dir(), c.Args, 0, c.WithoutProc);
                const bool reached =
                    WaitFor(child, [&] { return NewFileSize(child, dir, entries) >= point.Written; }) && Stop(child);
                const std::int64_t written = reached ? NewFileSize(child, dir, entries) : -1;
                killed = reached && (point.Signal != SIGKILL || (written >= point.Written && written < size));
                if (killed) kill(child.Pid, point.Signal);
                if (reached) kill(child.Pid, SIGCONT);
                check(child, killed ? point.Signal : 0);
            }
            EXPECT_TRUE(killed) << "tia never stopped there in 20 runs";
        }

        // Moments over tia's run, for the signals it catches: any instant is one of a write's.
        const int kills = 6;
        const int caught[] = {SIGTERM, SIGINT, SIGHUP};
        for (int i = 0; i < kills; ++i) {
            WriteFileBytes(dir.Path("a.tia"), BigArchive());
            const int signal = caught[i % 3];
            const TChild child = Start(dir.Dir(), c.Args, 0, c.WithoutProc);
            SCOPED_TRACE("moment " + std::to_string(i));
            EXPECT_TRUE(WaitForTia(child));
            std::this_thread::sleep_for(took * i / kills);
            kill(child.Pid, signal);
            check(child, signal);
        }
    }
}

// A signal that comes while tia creates its named new file is handled the instant the create returns: the
// name must be known to the handler by then. The folder's opens wait for this test's answer (fanotify), so
// the signal is sent while tia's create of its new file waits; skipped where the system has no such events.
TEST(KilledWrite, ASignalDuringTheCreateOfTheNewFileLeavesNoName) {
    const struct {
        const char* Name;
        std::vector<std::string> Args;
    } commands[] = {
        {"flags", {"flags", "a.tia", "--set", "all:pass"}},
        {"pack", {"pack", "--kind", "terrain", "s.bmp", "-o", "a.tia", "--force", "--flags", "f.csv"}},
    };
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run without /proc";
#endif
    for (const auto& command : commands)
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(command.Name) + ", signal " + std::to_string(signal));
            TempDir dir;
            WriteFileBytes(dir.Path("s.bmp"), BigSheet());
            WriteFileBytes(dir.Path("f.csv"), Text("tile,pass,target\n5,1,1\n"));
            WriteFileBytes(dir.Path("a.tia"), BigArchive());
            const std::vector<std::string> entries = dir.Entries();
            const int events = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
            if (events < 0) GTEST_SKIP() << "no fanotify: " << std::strerror(errno);
            if (fanotify_mark(events, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, dir.Dir().c_str()) !=
                0) {
                close(events);
                GTEST_SKIP() << "no fanotify permission events: " << std::strerror(errno);
            }
            const TChild child = Start(dir.Dir(), command.Args, 0, true);
            bool signalled = false;
            // Every open is let go on; the new file's once tia has the signal.
            while (!Ended(child)) {
                pollfd ready{events, POLLIN, 0};
                if (poll(&ready, 1, 10) <= 0) continue;
                alignas(fanotify_event_metadata) char buffer[4096];
                ssize_t got = read(events, buffer, sizeof buffer);
                for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
                     got > 0 && FAN_EVENT_OK(event, got); event = FAN_EVENT_NEXT(event, got)) {
                    if (event->fd < 0) continue;
                    std::error_code unread;
                    const std::string opened =
                        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(event->fd), unread).filename();
                    if (event->pid == child.Pid && opened.find(".tmp-") != std::string::npos && !signalled) {
                        kill(child.Pid, signal);
                        signalled = true;
                    }
                    const fanotify_response allow{event->fd, FAN_ALLOW};
                    EXPECT_EQ(write(events, &allow, sizeof allow), ssize_t(sizeof allow));
                    close(event->fd);
                }
            }
            close(events);
            const auto [status, err] = Finish(child);
            if (status != 0 && err.find("unshare") != std::string::npos) GTEST_SKIP() << err;
            EXPECT_TRUE(signalled);
            EXPECT_EQ(status, 128 + signal) << err;
            EXPECT_EQ(dir.Entries(), entries);
            EXPECT_EQ(ReadFileBytes(dir.Path("a.tia")), BigArchive());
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
