#pragma once
// What the file system says about a file, to notice another program writing, replacing or deleting it
// while the editor has it open.
#include <QString>
#include <cstdint>

struct TDiskStamp {
    enum class TState { Unknown, Missing, Present };
    TState State = TState::Unknown;
    std::uint64_t Device = 0, Inode = 0;
    std::int64_t Size = 0, Seconds = 0, Nanoseconds = 0;
    // The change time as well: a writer can set the modification time back, never this one.
    std::int64_t ChangeSeconds = 0, ChangeNanoseconds = 0;

    // Unknown when the file cannot be looked at for another reason than its absence from a folder that is
    // there (no permission, the folder gone): then nothing is claimed about it.
    static TDiskStamp Of(const QString& path);
    bool Known() const { return State != TState::Unknown; }
    bool Missing() const { return State == TState::Missing; }
    bool operator==(const TDiskStamp&) const = default;
};
