#include "streams.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "errors.h"

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw Exception(SStreamRead);
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (Write(buffer, count) != count) throw Exception(SStreamWrite);
}

namespace {

// read() until count bytes, the end of the file, or an error.
std::size_t ReadAll(int fd, void* buffer, std::size_t count) {
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd, out + done, std::min<std::size_t>(count - done, 1u << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return done;
}

std::size_t WriteAll(int fd, const void* buffer, std::size_t count) {
    std::size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd, in + done, std::min<std::size_t>(count - done, 1u << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return done;
}

}  // namespace

TStreamWriteError::TStreamWriteError(int error)
    : Exception(SStreamWrite), FReason(error ? std::strerror(error) : ""), FError(error) {}

TLockedFile::TLockedFile(const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return;
        struct stat held {
        }, named{};
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return;
        }
        // The writer before us may have renamed a new file over the one we waited for.
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            FHandle = fd;
            FSize = std::uint64_t(held.st_size);
            FDevice = std::uint64_t(held.st_dev);
            FInode = std::uint64_t(held.st_ino);
            FModifiedNs = std::int64_t(held.st_mtim.tv_sec) * 1000000000 + held.st_mtim.tv_nsec;
            return;
        }
        ::close(fd);
    }
}

TLockedFile::~TLockedFile() {
    if (FHandle >= 0) ::close(FHandle);  // lets go of the lock
}

TFileReadStream::TFileReadStream(const TLockedFile& file) : FHandle(file.Handle()), FOwned(false), FSize(file.Size()) {
    if (FHandle < 0 || ::lseek(FHandle, 0, SEEK_SET) != 0) throw Exception(SStreamRead);
}

TFileReadStream::TFileReadStream(const std::string& path) {
    FHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    int error = errno;
    if (FHandle >= 0 && (::fstat(FHandle, &st) != 0 || S_ISDIR(st.st_mode))) {
        error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(FHandle);
        FHandle = -1;
    }
    if (FHandle < 0) throw TFileSystemError(FormatMessage(SFOpenError, path), error);
    FSize = S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
}

TFileReadStream::~TFileReadStream() {
    if (FHandle >= 0 && FOwned) ::close(FHandle);
}

std::size_t TFileReadStream::Read(void* buffer, std::size_t count) {
    const std::size_t n = ReadAll(FHandle, buffer, count);
    FPosition += n;
    return n;
}

std::size_t TFileReadStream::Write(const void*, std::size_t) { return 0; }

std::uint64_t TFileReadStream::Remaining() const { return FSize > FPosition ? FSize - FPosition : 0; }

namespace {

// The file a save to path is for: every symbolic link in the last component followed, also to a target
// that does not exist yet (realpath() gives up there). "" for a loop of links.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || std::size_t(n) == sizeof target) return "";
        std::string next(target, std::size_t(n));
        // A relative link counts from the folder that holds it; the kernel resolves any ".." in it.
        const auto slash = path.find_last_of('/');
        if (next.front() != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        path = std::move(next);
    }
    return "";
}

}  // namespace

namespace {

// The names of unfinished files, for the signal handler: fixed slots it can read without locks. A name is
// made or removed only with its slot marked as changing and the cleaned signals held back in that thread,
// so the handler never runs between the file system's step and the slot's; in another thread it waits.
constexpr int TempSlots = 16;
enum : int { SlotFree, SlotChanging, SlotNamed };
struct TTempSlot {
    std::atomic<int> State{SlotFree};
    char Path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");
TTempSlot TempNames[TempSlots];
const int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTempFilesAndDie(int signal) {
    // Only async-signal-safe calls: lock-free atomics, unlink, sigaction, raise.
    for (TTempSlot& slot : TempNames) {
        int state;
        while ((state = slot.State.load()) == SlotChanging) {
        }
        if (state == SlotNamed) ::unlink(slot.Path);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // delivered once the handler returns, with its default action
}

// Once per process: the handler for signals still at their default action, and SIGXFSZ ignored so a file
// size limit makes write() fail with EFBIG instead of ending the process.
void InstallSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : CleanedSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
                (current.sa_flags & SA_SIGINFO))
                continue;
            struct sigaction handler {};
            handler.sa_handler = RemoveTempFilesAndDie;
            sigemptyset(&handler.sa_mask);
            for (const int other : CleanedSignals) sigaddset(&handler.sa_mask, other);
            ::sigaction(signal, &handler, nullptr);
        }
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
    });
}

// The cleaned signals held back in this thread for a scope; one that comes meanwhile is handled after it.
class TCleanedSignalsHeld {
public:
    TCleanedSignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : CleanedSignals) sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &FBefore);
    }
    ~TCleanedSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &FBefore, nullptr); }
    TCleanedSignalsHeld(const TCleanedSignalsHeld&) = delete;
    TCleanedSignalsHeld& operator=(const TCleanedSignalsHeld&) = delete;

private:
    sigset_t FBefore;
};

// Runs step on the name, which makes it (makes true, as mkstemp, which fills in the name, or linkat) or
// removes it (rename, unlink), with the name's slot changing meanwhile: a new slot for a name being made,
// the one that holds it for a name being removed. Afterwards the slot holds the name exactly while the
// file system does. Without a free slot the name is left to the destructor alone. Returns 0 or errno.
template <class Step>
int ChangeTempName(std::string& name, bool makes, Step step) {
    const TCleanedSignalsHeld held;
    TTempSlot* slot = nullptr;
    for (TTempSlot& candidate : TempNames) {
        if (makes ? name.size() >= PATH_MAX : candidate.State.load() != SlotNamed || name != candidate.Path) continue;
        int state = makes ? SlotFree : SlotNamed;
        if (candidate.State.compare_exchange_strong(state, SlotChanging)) {
            slot = &candidate;
            break;
        }
    }
    if (slot && makes) std::memcpy(slot->Path, name.c_str(), name.size() + 1);
    const bool done = step(slot ? slot->Path : name.data());
    const int error = done ? 0 : errno;
    if (slot) {
        if (makes && done) name = slot->Path;
        slot->State.store(done == makes ? SlotNamed : SlotFree);
    }
    return error;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// An unnamed file in the folder, which can be given a name later through /proc; -1 where the file
// system or the system cannot do that.
int OpenUnnamed(const std::string& folder) {
    if (::access("/proc/self/fd", X_OK) != 0) return -1;
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

}  // namespace

TSafeFileWriteStream::TSafeFileWriteStream(const std::string& path, const TLockedFile* held)
    : FCreateError(FormatMessage(SFCreateError, path)), FPath(FollowLinks(path)) {
    if (FPath.empty()) throw TFileSystemError(FCreateError, ELOOP);
    InstallSignalHandlers();
    struct stat target {};
    const bool exists = ::stat(FPath.c_str(), &target) == 0;
    // Only a regular file is replaced: never a folder, and never a device or pipe by a rename.
    if (exists && !S_ISREG(target.st_mode))
        throw TFileSystemError(FCreateError, S_ISDIR(target.st_mode) ? EISDIR : EINVAL);
    if (exists && ::access(FPath.c_str(), W_OK) != 0) throw TFileSystemError(FCreateError, errno);
    if (exists && !held) FOwnLock = std::make_unique<TLockedFile>(FPath);

    FHandle = OpenUnnamed(FolderOf(FPath));
    FUnnamed = FHandle >= 0;
    if (!FUnnamed) {
        std::string name = FPath + ".tmp-XXXXXX";
        if (const int error = ChangeTempName(name, true, [&](char* pattern) {
                FHandle = ::mkstemp(pattern);
                return FHandle >= 0;
            })) {
            // A writable archive in a folder that takes no new file is still saved, in place.
            if (!exists) throw TFileSystemError(FCreateError, error);
            FInPlace = true;
            return;
        }
        FTempPath = name;
    }

    mode_t mode;
    if (exists) {
        // Owner and group first, then the bits, which a change of owner may clear.
        if (::fchown(FHandle, target.st_uid, target.st_gid) != 0) {
            // Not root: at least the group, where the user belongs to it; else the file is the user's.
            const int ignored = ::fchown(FHandle, uid_t(-1), target.st_gid);
            (void)ignored;
        }
        mode = target.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(FHandle, mode) != 0) {
        const int error = errno;
        Discard();
        throw TFileSystemError(FCreateError, error);
    }
}

TSafeFileWriteStream::~TSafeFileWriteStream() { Discard(); }

void TSafeFileWriteStream::Discard() noexcept {
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
    if (!FTempPath.empty()) {
        ChangeTempName(FTempPath, false, [](const char* name) { return ::unlink(name) == 0; });
        FTempPath.clear();
    }
}

void TSafeFileWriteStream::Fail(int error) { throw TStreamWriteError(error); }

std::size_t TSafeFileWriteStream::Read(void*, std::size_t) { return 0; }

std::size_t TSafeFileWriteStream::Write(const void* buffer, std::size_t count) {
    if (FInPlace) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        FPending.insert(FPending.end(), bytes, bytes + count);
        return count;
    }
    if (FHandle < 0) return 0;
    errno = 0;
    const std::size_t done = WriteAll(FHandle, buffer, count);
    if (done != count) Fail(errno ? errno : ENOSPC);
    return done;
}

void TSafeFileWriteStream::CopyFrom(int source, std::uint64_t offset, std::uint64_t count) {
    if (FInPlace) {
        const std::size_t at = FPending.size();
        FPending.resize(at + std::size_t(count));
        std::uint64_t done = 0;
        while (done < count) {
            const ssize_t n =
                ::pread(source, FPending.data() + at + done,
                        std::size_t(std::min<std::uint64_t>(count - done, 1u << 30)), off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw Exception(SStreamRead);
            done += std::uint64_t(n);
        }
        return;
    }
    if (FHandle < 0) Fail(EBADF);
    // Shared extents where the file system has them (btrfs, XFS) and both offsets fall on a block boundary,
    // as a flags-only save's do; no data is copied then. Everywhere else the bytes go through a buffer of
    // 1 MiB: on ext4 that takes 0.6 of the time copy_file_range's in-kernel splice does (bench/README.md).
    auto from = off_t(offset);
    std::uint64_t left = count;
    const off_t to = ::lseek(FHandle, 0, SEEK_CUR);
    struct stat held {};
    if (to >= 0 && ::fstat(source, &held) == 0 && held.st_blksize > 0 && from % held.st_blksize == 0 &&
        to % held.st_blksize == 0 && std::uint64_t(held.st_size) == offset + count) {
        file_clone_range range{};
        range.src_fd = source;
        range.src_offset = std::uint64_t(from);
        range.src_length = 0;  // to the source's end
        range.dest_offset = std::uint64_t(to);
        if (::ioctl(FHandle, FICLONERANGE, &range) == 0 && ::lseek(FHandle, off_t(to + off_t(count)), SEEK_SET) >= 0)
            return;
    }
    std::vector<std::uint8_t> buffer(left ? std::size_t(1) << 20 : 0);
    while (left > 0) {
        const ssize_t n =
            ::pread(source, buffer.data(), std::size_t(std::min<std::uint64_t>(left, buffer.size())), from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Exception(SStreamRead);
        Write(buffer.data(), std::size_t(n));
        from += n;
        left -= std::uint64_t(n);
    }
}

std::uint64_t TSafeFileWriteStream::Remaining() const { return 0; }

void TSafeFileWriteStream::Commit() {
    if (FInPlace) return CommitInPlace();
    if (FHandle < 0) Fail(EBADF);
    if (::fsync(FHandle) != 0) Fail(errno);
    if (FUnnamed) {
        // A name only now, for the instant before the rename; the handler removes it if we are stopped.
        const std::string fdPath = "/proc/self/fd/" + std::to_string(FHandle);
        std::random_device random;
        for (int attempt = 0; FTempPath.empty(); ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".tmp-%06x", unsigned(random()) & 0xFFFFFF);
            std::string name = FPath + suffix;
            const int error = ChangeTempName(name, true, [&](const char* path) {
                return ::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0;
            });
            if (error == 0) {
                FTempPath = name;
                break;
            }
            if (error != EEXIST || attempt > 100) Fail(error);
        }
    }
    const bool closed = ::close(FHandle) == 0;
    const int closeError = errno;
    FHandle = -1;
    if (!closed) Fail(closeError);
    if (const int error =
            ChangeTempName(FTempPath, false, [&](const char* name) { return ::rename(name, FPath.c_str()) == 0; }))
        Fail(error);
    FTempPath.clear();
    // Make the rename itself durable.
    const int dir = ::open(FolderOf(FPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void TSafeFileWriteStream::CommitInPlace() {
    FInPlace = false;
    const std::vector<std::uint8_t> bytes = std::move(FPending);
    const int fd = ::open(FPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw TFileSystemError(FCreateError, errno);
    // Over the old bytes first and cut the rest after: a full disk then fails before the file gets shorter.
    errno = 0;
    bool written = WriteAll(fd, bytes.data(), bytes.size()) == bytes.size() &&
                   ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    written = ::close(fd) == 0 && written;
    if (!written) Fail(error);
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    const std::size_t n = FPosition < FData.size() ? std::min(count, FData.size() - FPosition) : 0;
    if (n) std::memcpy(buffer, FData.data() + FPosition, n);
    FPosition += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (FPosition + count > FData.size()) FData.resize(FPosition + count);
    if (count) std::memcpy(FData.data() + FPosition, buffer, count);
    FPosition += count;
    return count;
}

std::uint64_t TMemoryStream::Remaining() const { return FPosition < FData.size() ? FData.size() - FPosition : 0; }

std::size_t TPrefixStream::Read(void* buffer, std::size_t count) {
    const std::size_t fromHead = std::min(count, FHead.size() - FAt);
    if (fromHead) std::memcpy(buffer, FHead.data() + FAt, fromHead);
    FAt += fromHead;
    if (fromHead == count) return count;
    return fromHead + FRest.Read(static_cast<std::uint8_t*>(buffer) + fromHead, count - fromHead);
}
