/*
 * Creates hidden temporary files beside a target and removes old ones left behind. The constructor
 * first sweeps stale temporaries out of the target's folder, then builds names from the process
 * id, a process-wide counter and this thread's random generator until it finds one that is free.
 * replaceTarget hands the finished file to replaceFileWith, and the destructor deletes whatever is
 * still at the temporary path. isTemporaryName parses a name back into its parts, so the sweep
 * only touches names of this exact form.
 */
#include "platform/SiblingTemporaryFile.h"

#include "platform/FileReplacement.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessQueries.h"
#include "platform/ThreadRandom.h"

#include <atomic>

namespace platform
{
namespace
{
// Shared by all threads, and atomic so that concurrent constructors in one process always draw
// different values.
std::atomic<juce::uint32> nameCounter{0};

const juce::String marker = ".tmp-";

bool isNumber(const juce::String& text)
{
    // At most 9 digits, so getIntValue cannot overflow an int (999999999 is below 2^31).
    return text.isNotEmpty() && text.length() <= 9 && text.containsOnly("0123456789");
}
} // namespace

const juce::RelativeTime SiblingTemporaryFile::staleTemporaryAge = juce::RelativeTime::minutes(10);

SiblingTemporaryFile::SiblingTemporaryFile(const juce::File& targetFile) : target(targetFile)
{
    const auto folder = target.getParentDirectory();
    removeStaleTemporaries(folder);

    for (;;)
    {
        const auto suffix = marker + juce::String(currentProcessId()) + "-" + juce::String(++nameCounter) +
                            "-" + juce::String::toHexString(threadRandom().nextInt());
        // Bytes left for the target's name once the leading dot and the suffix are counted, so the
        // whole name stays within maxFileNameBytes.
        const auto room = maxFileNameBytes - 1 - suffix.getNumBytesAsUTF8();
        temporary = folder.getChildFile("." + truncateToUtf8Bytes(target.getFileName(), room) + suffix);
        // A name that is already taken is drawn again; the counter and the random part both change
        // on each try.
        if (!temporary.exists())
            break;
    }
}

SiblingTemporaryFile::~SiblingTemporaryFile()
{
    // After a successful replaceTarget the file has been renamed away, so nothing is deleted here.
    if (temporary.existsAsFile())
        temporary.deleteFile();
}

bool SiblingTemporaryFile::replaceTarget()
{
    if (!temporary.existsAsFile())
        return false;

    return replaceFileWith(target, temporary);
}

bool SiblingTemporaryFile::isTemporaryName(const juce::String& fileName, int* writerPid)
{
    if (!fileName.startsWithChar('.'))
        return false;
    const auto at = fileName.lastIndexOf(marker);
    // The marker must follow the dot and at least one character of the target's name; ".x.tmp-…"
    // gives at = 2.
    if (at <= 1)
        return false;

    // <pid>-<n>-<hex>, then, in the older form, the target's extension.
    auto rest = fileName.substring(at + marker.length());
    const auto pid = rest.upToFirstOccurrenceOf("-", false, false);
    rest = rest.fromFirstOccurrenceOf("-", false, false);
    const auto counter = rest.upToFirstOccurrenceOf("-", false, false);
    // The hex part stops at the first '.', so ".a.csv.tmp-12-3-ff.csv" yields "ff".
    const auto hex = rest.fromFirstOccurrenceOf("-", false, false).upToFirstOccurrenceOf(".", false, false);
    if (!isNumber(pid) || !isNumber(counter) || hex.isEmpty() || !hex.containsOnly("0123456789abcdef"))
        return false;

    if (writerPid != nullptr)
        *writerPid = pid.getIntValue();
    return true;
}

int SiblingTemporaryFile::removeStaleTemporaries(const juce::File& folder, juce::RelativeTime maxAge)
{
    if (!folder.isDirectory())
        return 0;

    const auto oldest = juce::Time::getCurrentTime() - maxAge;
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles,
                                                           juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        int pid = 0;
        if (!isTemporaryName(file.getFileName(), &pid) || !isRegularFileNotLink(file))
            continue;
        // A file survives only while its writer runs and it is newer than the cutoff; failing
        // either test removes it.
        if (isProcessRunning(pid) && entry.getModificationTime() >= oldest)
            continue;
        if (file.deleteFile())
            ++removed;
    }
    return removed;
}
} // namespace platform
