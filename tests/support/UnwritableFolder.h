#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
// Makes a folder refuse new files, renames and deletions for its lifetime, and restores it after.
// Tests run as root in CI, where permission bits do not stop writes, so for root the folder is also
// marked immutable. `isEffective()` tells whether writing really fails (skip the test when not).
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const juce::File& folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool isEffective() const;

private:
    juce::File folder;
    bool madeImmutable = false;
};
} // namespace testsupport
