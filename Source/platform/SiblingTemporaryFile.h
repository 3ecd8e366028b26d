#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// A hidden temporary file next to a target, for writing a replacement and then moving it over the
// target in one step. Names are unique per process, thread and call (juce::TemporaryFile draws its
// names from one shared generator, which is not safe when several threads save at once). The file is
// deleted on destruction unless it has replaced the target.
class SiblingTemporaryFile
{
public:
    explicit SiblingTemporaryFile(const juce::File& target);
    ~SiblingTemporaryFile();

    SiblingTemporaryFile(const SiblingTemporaryFile&) = delete;
    SiblingTemporaryFile& operator=(const SiblingTemporaryFile&) = delete;

    const juce::File& getFile() const noexcept { return temporary; }
    const juce::File& getTarget() const noexcept { return target; }

    // Atomically renames the temporary file over the target (same folder, so same file system).
    bool replaceTarget();

private:
    juce::File target;
    juce::File temporary;
};
} // namespace platform
