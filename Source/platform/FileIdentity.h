#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <tuple>

namespace platform
{
// What a path leads to on disk (device and inode, after following links). Two paths that differ as text
// can name the same file through a linked folder or a hard link; only this tells.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity& other) const noexcept
    {
        return device == other.device && inode == other.inode;
    }
    bool operator<(const FileIdentity& other) const noexcept
    {
        return std::tie(device, inode) < std::tie(other.device, other.inode);
    }
};

// Empty when nothing exists at the path (or a link leads nowhere).
std::optional<FileIdentity> getFileIdentity(const juce::File& file);

// What tells a rescan whether a file may have changed since it was read: which file it is, its size, and
// when its content and its status last changed (nanoseconds since 1970; the status time also moves when
// the file's permissions or links change). Links are followed.
struct FileStamp
{
    FileIdentity identity;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool operator==(const FileStamp& other) const noexcept
    {
        return identity == other.identity && size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs;
    }
    bool operator!=(const FileStamp& other) const noexcept { return !(*this == other); }

    // The modification time in milliseconds since 1970, as the file layer gives it.
    std::int64_t modifiedMs() const noexcept { return modifiedNs / 1000000; }
};

// Empty when nothing exists at the path (or a link leads nowhere).
std::optional<FileStamp> getFileStamp(const juce::File& file);
} // namespace platform
