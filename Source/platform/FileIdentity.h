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
} // namespace platform
