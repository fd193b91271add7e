#include "streams.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

TFileReadStream::TFileReadStream(const std::string& path) {
    FHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (FHandle >= 0 && (::fstat(FHandle, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(FHandle);
        FHandle = -1;
    }
    if (FHandle < 0) throw Exception(FormatMessage(SFOpenError, path));
    FSize = S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
}

TFileReadStream::~TFileReadStream() {
    if (FHandle >= 0) ::close(FHandle);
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

TSafeFileWriteStream::TSafeFileWriteStream(const std::string& path)
    : FCreateError(FormatMessage(SFCreateError, path)), FPath(FollowLinks(path)) {
    if (FPath.empty()) throw Exception(FCreateError);
    struct stat target {};
    const bool exists = ::stat(FPath.c_str(), &target) == 0;
    // Only a regular file is replaced: never a folder, and never a device or pipe by a rename.
    if (exists && (!S_ISREG(target.st_mode) || ::access(FPath.c_str(), W_OK) != 0)) throw Exception(FCreateError);

    std::string pattern = FPath + ".tmp-XXXXXX";
    FHandle = ::mkstemp(pattern.data());
    if (FHandle < 0) {
        // A writable archive in a folder that takes no new file is still saved, in place.
        if (!exists) throw Exception(FCreateError);
        FInPlace = true;
        return;
    }
    FTempPath = pattern;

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
        Discard();
        throw Exception(FCreateError);
    }
}

TSafeFileWriteStream::~TSafeFileWriteStream() { Discard(); }

void TSafeFileWriteStream::Discard() noexcept {
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
    if (!FTempPath.empty()) {
        ::unlink(FTempPath.c_str());
        FTempPath.clear();
    }
}

std::size_t TSafeFileWriteStream::Read(void*, std::size_t) { return 0; }

std::size_t TSafeFileWriteStream::Write(const void* buffer, std::size_t count) {
    if (FInPlace) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        FPending.insert(FPending.end(), bytes, bytes + count);
        return count;
    }
    if (FHandle < 0) return 0;
    return WriteAll(FHandle, buffer, count);
}

std::uint64_t TSafeFileWriteStream::Remaining() const { return 0; }

void TSafeFileWriteStream::Commit() {
    if (FInPlace) return CommitInPlace();
    if (FHandle < 0) throw Exception(SStreamWrite);
    const bool flushed = ::fsync(FHandle) == 0;
    const bool closed = ::close(FHandle) == 0;
    FHandle = -1;
    if (!flushed || !closed || ::rename(FTempPath.c_str(), FPath.c_str()) != 0) {
        Discard();
        throw Exception(SStreamWrite);
    }
    FTempPath.clear();
    // Make the rename itself durable.
    const auto slash = FPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : FPath.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void TSafeFileWriteStream::CommitInPlace() {
    FInPlace = false;
    const std::vector<std::uint8_t> bytes = std::move(FPending);
    const int fd = ::open(FPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw Exception(FCreateError);
    // Over the old bytes first and cut the rest after: a full disk then fails before the file gets shorter.
    bool written = WriteAll(fd, bytes.data(), bytes.size()) == bytes.size() &&
                   ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written) throw Exception(SStreamWrite);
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
