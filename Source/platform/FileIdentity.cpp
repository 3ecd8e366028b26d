#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace platform
{
std::optional<FileIdentity> getFileIdentity(const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(path.toRawUTF8(), &info) != 0)
        return std::nullopt;
    return FileIdentity{(std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino};
}

std::optional<FileStamp> getFileStamp(const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(path.toRawUTF8(), &info) != 0)
        return std::nullopt;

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
