/*
 * Names, finds and removes the per-run exchange files of one request kind, and owns one run's
 * file. newRunId combines the process id with a process-wide counter. runFileName puts that id
 * between the kind's stem and its extension, and isRunFileOf reverses that split to recover the
 * writer's pid. Before naming its own file, the constructor clears orphans, meaning run files
 * whose writer process is gone. The destructor then either deletes the run's file or moves it over
 * the kind's plain name.
 */
#include "account/ExchangeFile.h"

#include "platform/FileReplacement.h"
#include "platform/ProcessQueries.h"

#include <atomic>

namespace account
{
namespace
{
// The counter is atomic because runs on several threads ask for ids at the same time. The
// pre-increment makes the first id of a process "<pid>-1".
std::atomic<juce::uint32> runCounter{0};

bool isNumber(const juce::String& text)
{
    // Ten digits at most, and digits only, so a sign, a space or a second '-' in the counter
    // ("3-4") rejects the name.
    return text.isNotEmpty() && text.length() <= 10 && text.containsOnly("0123456789");
}

// "login_payload.json" -> {"login_payload", ".json"}; a name without a dot has no extension.
std::pair<juce::String, juce::String> splitKindName(const juce::String& kindName)
{
    // A leading dot (".json") gives a dot index of 0, so that whole name counts as the stem with
    // no extension.
    const auto dot = kindName.lastIndexOfChar('.');
    if (dot <= 0)
        return {kindName, {}};
    return {kindName.substring(0, dot), kindName.substring(dot)};
}
} // namespace

juce::String ExchangeFile::newRunId()
{
    return juce::String(platform::currentProcessId()) + "-" + juce::String(++runCounter);
}

juce::String ExchangeFile::runFileName(const juce::String& kindName, const juce::String& runId)
{
    const auto [stem, extension] = splitKindName(kindName);
    return stem + "-" + runId + extension;
}

bool ExchangeFile::isRunFileOf(const juce::String& kindName, const juce::String& fileName, int* writerPid)
{
    const auto [stem, extension] = splitKindName(kindName);
    const auto prefix = stem + "-";
    // The length test requires at least one character between the prefix and the extension.
    // "tests_response-.json" is therefore not a run file.
    if (!fileName.startsWith(prefix) || !fileName.endsWith(extension) ||
        fileName.length() <= prefix.length() + extension.length())
        return false;

    // For example, "tests_response-12-3.json" with kind "tests_response.json" gives runId "12-3",
    // pid "12" and counter "3". A runId without '-' leaves counter empty and fails the number
    // check.
    const auto runId = fileName.substring(prefix.length(), fileName.length() - extension.length());
    const auto pid = runId.upToFirstOccurrenceOf("-", false, false);
    const auto counter = runId.fromFirstOccurrenceOf("-", false, false);
    if (!isNumber(pid) || !isNumber(counter))
        return false;

    if (writerPid != nullptr)
        *writerPid = pid.getIntValue();
    return true;
}

int ExchangeFile::removeOrphans(const juce::File& folder, const juce::String& kindName)
{
    const auto [stem, extension] = splitKindName(kindName);
    int removed = 0;
    // The wildcard also matches names such as "x-abc.json". isRunFileOf filters those out, and
    // links are skipped so that only regular files are deleted.
    for (const auto& entry : juce::RangedDirectoryIterator(
             folder, false, stem + "-*" + extension, juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto orphan = entry.getFile();
        int pid = 0;
        if (isRunFileOf(kindName, orphan.getFileName(), &pid) && platform::isRegularFileNotLink(orphan) &&
            !platform::isProcessRunning(pid) && orphan.deleteFile())
            ++removed;
    }
    return removed;
}

ExchangeFile::ExchangeFile(const juce::File& folder, const juce::String& kindName, const juce::String& runId,
                           AtEnd whatAtEnd)
    : atEnd(whatAtEnd)
{
    if (kindName.isEmpty())
        return;

    // Orphans are removed before this run's own file gets its name. This process is running, so
    // none of its own files can count as orphans.
    removeOrphans(folder, kindName);
    kindFile = folder.getChildFile(kindName);
    file = folder.getChildFile(runFileName(kindName, runId));
}

ExchangeFile::~ExchangeFile()
{
    // An empty kindName left file invalid, and then nothing is removed or moved.
    if (file == juce::File())
        return;

    if (atEnd == AtEnd::keepUnderKindName)
    {
        if (platform::isRegularFileNotLink(file))
        {
            // When the move succeeds, the run's file is now the kind file, so there is nothing
            // left to delete. When it fails, the run's file falls through and is deleted.
            if (platform::replaceFileWith(kindFile, file))
                return;
        }
        else
        {
            kindFile.deleteFile(); // never an older run's answer under the kind's name
        }
    }
    file.deleteFile();
}
} // namespace account
