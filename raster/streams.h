#pragma once
// Byte streams: reads and writes go on from where the previous one stopped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "errors.h"

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many it got (fewer only at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes up to count bytes; returns how many were written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Bytes from the current position to the end.
    virtual std::uint64_t Remaining() const = 0;

    // Exactly count bytes, or "Stream read error".
    void ReadBuffer(void* buffer, std::size_t count);
    // Exactly count bytes, or "Stream write error".
    void WriteBuffer(const void* buffer, std::size_t count);
};

// A failed write, flush or rename: the message is "Stream write error", Reason what the system said
// ("File too large"), for tools that can show more.
class TStreamWriteError : public Exception {
public:
    explicit TStreamWriteError(int error);
    const std::string& Reason() const { return FReason; }
    // The system's error number, 0 when it gave none.
    int Error() const { return FError; }

private:
    std::string FReason;
    int FError = 0;
};

// An existing file held open for reading under an exclusive advisory lock (flock), so that the writers
// that take it on one file go one after another. Waits for the lock; once it has it, checks that the name
// still is that file (the writer before may have put a new file in its place) and else locks the new one.
// A file that does not exist or cannot be read is not locked (Locked() false); nothing fails here.
class TLockedFile {
public:
    explicit TLockedFile(const std::string& path);
    ~TLockedFile();
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;

    bool Locked() const { return FHandle >= 0; }
    int Handle() const { return FHandle; }
    // What fstat said once the lock was held.
    std::uint64_t Size() const { return FSize; }
    std::uint64_t Device() const { return FDevice; }
    std::uint64_t Inode() const { return FInode; }
    std::int64_t ModifiedNs() const { return FModifiedNs; }

private:
    int FHandle = -1;
    std::uint64_t FSize = 0, FDevice = 0, FInode = 0;
    std::int64_t FModifiedNs = 0;
};

// A file opened for reading ("Cannot open file %s" when it cannot be).
class TFileReadStream : public TStream {
public:
    explicit TFileReadStream(const std::string& path);
    // The locked file from its start; the handle stays the lock's.
    explicit TFileReadStream(const TLockedFile& file);
    ~TFileReadStream() override;
    TFileReadStream(const TFileReadStream&) = delete;
    TFileReadStream& operator=(const TFileReadStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Remaining() const override;
    std::uint64_t Position() const { return FPosition; }

private:
    int FHandle = -1;
    bool FOwned = true;
    std::uint64_t FSize = 0;
    std::uint64_t FPosition = 0;
};

// Writes a new file beside the target and puts it in the target's place only on Commit, so a failed
// save never touches what is already on disk; the new file keeps the target's owner, group and permission
// bits where the system allows. A path that is a symbolic link saves to the link's target (existing or not)
// and leaves the link. Where the folder takes no new file but the target is a writable file, the bytes are
// gathered in memory and written over the target on Commit, so only the disk can fail it then.
// "Cannot create file %s" when neither can be done, "Stream write error" when a write, the flush or the
// rename fails. Without Commit nothing on disk changes.
// The new file has no name until Commit where the system allows (O_TMPFILE), and a name that SIGINT,
// SIGTERM and SIGHUP remove before the process ends where it does not, so a killed save leaves nothing
// behind; SIGXFSZ is ignored, so a file size limit is a write error. The target is locked (TLockedFile)
// from the start to the rename, unless the caller holds that lock already and passes it.
class TSafeFileWriteStream : public TStream {
public:
    explicit TSafeFileWriteStream(const std::string& path, const TLockedFile* held = nullptr);
    ~TSafeFileWriteStream() override;
    TSafeFileWriteStream(const TSafeFileWriteStream&) = delete;
    TSafeFileWriteStream& operator=(const TSafeFileWriteStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Remaining() const override;

    // count bytes of source from offset on: shared with the source (FICLONERANGE) on a file system that
    // shares extents, when they run to the source's end and both offsets fall on a block boundary, else
    // copied through a buffer of 1 MiB. "Stream read error" when the source ends first.
    void CopyFrom(int source, std::uint64_t offset, std::uint64_t count);

    void Commit();

private:
    void Discard() noexcept;
    void CommitInPlace();
    [[noreturn]] void Fail(int error);
    std::unique_ptr<TLockedFile> FOwnLock;
    bool FUnnamed = false;  // O_TMPFILE: named only in Commit
    std::string FCreateError;
    std::string FPath;  // links followed
    std::string FTempPath;
    int FHandle = -1;
    bool FInPlace = false;
    std::vector<std::uint8_t> FPending;  // in place only: everything written so far
};

// Bytes already read from a stream to tell its format by, served again before the rest of it.
class TPrefixStream : public TStream {
public:
    TPrefixStream(const std::uint8_t* head, std::size_t size, TStream& rest) : FHead(head, head + size), FRest(rest) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::uint64_t Remaining() const override { return FHead.size() - FAt + FRest.Remaining(); }

private:
    std::vector<std::uint8_t> FHead;
    std::size_t FAt = 0;
    TStream& FRest;
};

// A growable byte buffer, for building and parsing in memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> data) : FData(std::move(data)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Remaining() const override;

    const std::vector<std::uint8_t>& Data() const { return FData; }
    std::size_t Position() const { return FPosition; }
    void SetPosition(std::size_t position) { FPosition = position; }

private:
    std::vector<std::uint8_t> FData;
    std::size_t FPosition = 0;
};
