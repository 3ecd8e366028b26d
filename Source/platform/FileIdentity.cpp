/*
 * Reads a path's status with stat, which follows links, and turns it into an identity or a stamp.
 * An empty path or a failed stat gives no value.
 */
#include "platform/FileIdentity.h"

#include "platform/StatStamp.h"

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
    // Device and inode are widened to 64 bits, whatever width the platform's stat uses.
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

    return stampOfStatus(info);
}
} // namespace platform
