/*
 * Fills a stamp from one stat call; on failure the numbers stay zero, so two Missing stamps
 * compare equal.
 */
#include "diskstamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

TDiskStamp TDiskStamp::Of(const QString& path) {
    TDiskStamp stamp;
    struct stat info {};
    // stat follows symbolic links, so a link gets its target's stamp.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // A file whose folder is gone too is not claimed deleted: nothing can be written there.
        if (errno == ENOENT && QFileInfo(path).absoluteDir().exists()) stamp.State = TState::Missing;
        return stamp;
    }
    stamp.State = TState::Present;
    // Device and inode together identify the file, so another one renamed over the path compares
    // unequal.
    stamp.Device = std::uint64_t(info.st_dev);
    stamp.Inode = std::uint64_t(info.st_ino);
    stamp.Size = std::int64_t(info.st_size);
    stamp.Seconds = std::int64_t(info.st_mtim.tv_sec);
    // Tells apart two writes of equal size within one second.
    stamp.Nanoseconds = std::int64_t(info.st_mtim.tv_nsec);
    stamp.ChangeSeconds = std::int64_t(info.st_ctim.tv_sec);
    stamp.ChangeNanoseconds = std::int64_t(info.st_ctim.tv_nsec);
    return stamp;
}
