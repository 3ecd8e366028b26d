#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
// Makes a file unreadable for its lifetime (mode 000) and restores its mode after. Root reads such a
// file anyway, so for root the calling thread also gives up, for the same lifetime, the capabilities
// that bypass file permissions (capabilities belong to a thread on Linux, so other threads keep them).
// Read the file on the constructing thread. `isEffective()` tells whether reading really fails.
class UnreadableFile
{
public:
    explicit UnreadableFile(const juce::File& file);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    bool isEffective() const;

private:
    juce::File file;
    bool capabilitiesLowered = false;
    unsigned int savedEffective = 0;
};
} // namespace testsupport
