#pragma once

#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace platform
{
// The stamp of what a POSIX status describes (used by the POSIX backends only).
inline FileStamp stampOfStatus(const struct stat& info)
{
    auto nanoseconds = [](const timespec& time)
    { return (std::int64_t) time.tv_sec * 1000000000 + (std::int64_t) time.tv_nsec; };
    FileStamp stamp;
    stamp.identity = FileIdentity{(std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino};
    stamp.size = (std::int64_t) info.st_size;
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    return stamp;
}
} // namespace platform
