#pragma once

#include "platform/FileIdentity.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace platform
{
// Reads files that come from outside (profiles, presets, old trees) without ever stalling or running
// out of memory: links are followed, but only a regular file is read (a FIFO or a device such as
// /dev/zero is refused without blocking on it), and never more than a given number of bytes.
struct FileReadResult
{
    enum class Status
    {
        ok,
        missing,    // nothing there, or a folder
        notRegular, // a FIFO, socket or device
        tooLarge,   // more bytes than the caller allows
        unreadable, // cannot be opened or read (permissions, I/O error)
    };

    Status status = Status::missing;
    juce::MemoryBlock data;
    juce::String reason; // for a log line, empty when ok
    // The stamp of the regular file that was opened, where the platform gives it with the check (empty
    // otherwise, and when nothing regular was opened).
    std::optional<FileStamp> stamp;

    bool succeeded() const noexcept { return status == Status::ok; }
    // The bytes as text, decoded as the file layer decodes a file (UTF-8, or UTF-16 with a mark).
    juce::String asText() const
    {
        return juce::String::createStringFromData(data.getData(), (int) data.getSize());
    }
};

FileReadResult readRegularFile(const juce::File& file, juce::int64 maxBytes);

// Checks what readRegularFile would, without reading the content.
FileReadResult checkRegularFile(const juce::File& file, juce::int64 maxBytes);

// True for a regular file after following links; never opens it.
bool isRegularFile(const juce::File& file);
} // namespace platform
