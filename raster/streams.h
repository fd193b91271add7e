#pragma once
// Byte streams: reads and writes go on from where the previous one stopped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// A file opened for reading ("Cannot open file %s" when it cannot be).
class TFileReadStream : public TStream {
public:
    explicit TFileReadStream(const std::string& path);
    ~TFileReadStream() override;
    TFileReadStream(const TFileReadStream&) = delete;
    TFileReadStream& operator=(const TFileReadStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Remaining() const override;

private:
    int FHandle = -1;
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
class TSafeFileWriteStream : public TStream {
public:
    explicit TSafeFileWriteStream(const std::string& path);
    ~TSafeFileWriteStream() override;
    TSafeFileWriteStream(const TSafeFileWriteStream&) = delete;
    TSafeFileWriteStream& operator=(const TSafeFileWriteStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Remaining() const override;

    void Commit();

private:
    void Discard() noexcept;
    void CommitInPlace();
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
