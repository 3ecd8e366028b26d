#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// A hidden temporary file next to a target, for writing a replacement and then moving it over the
// target in one step. Names are unique per process, thread and call (juce::TemporaryFile draws its
// names from one shared generator, which is not safe when several threads save at once). The file is
// deleted on destruction unless it has replaced the target.
//
// The name is "." + the target's name + ".tmp-<pid>-<n>-<hex>": hidden, without the target's
// extension (so no scan for "*.csv" or "*.yaml" ever takes a half-written file for a real one), and
// never longer than a file name may be, however long the target's name is. Creating one first removes
// the stale temporary files of ours from the folder: those whose writer process is gone (a killed
// save) and those older than staleTemporaryAge.
class SiblingTemporaryFile
{
public:
    explicit SiblingTemporaryFile(const juce::File& target);
    ~SiblingTemporaryFile();

    SiblingTemporaryFile(const SiblingTemporaryFile&) = delete;
    SiblingTemporaryFile& operator=(const SiblingTemporaryFile&) = delete;

    const juce::File& getFile() const noexcept { return temporary; }
    const juce::File& getTarget() const noexcept { return target; }

    // Atomically renames the temporary file over the target (same folder, so same file system). A
    // replaced file's permission bits carry over to the new file; an owner-only temporary file stays
    // owner-only.
    bool replaceTarget();

    static const juce::RelativeTime staleTemporaryAge;

    // True for a name this class gives (also the older form that kept the target's extension); the
    // writer's process id goes to `writerPid` when given.
    static bool isTemporaryName(const juce::String& fileName, int* writerPid = nullptr);

    // Removes the temporary files of ours in `folder` whose writer process no longer runs or that are
    // older than `maxAge`. Returns how many were removed.
    static int removeStaleTemporaries(const juce::File& folder,
                                      juce::RelativeTime maxAge = staleTemporaryAge);

private:
    juce::File target;
    juce::File temporary;
};
} // namespace platform
