#pragma once

#include <juce_core/juce_core.h>

namespace account
{
// One exchange file of one request run (payload, answer or status), in the private temporary folder.
//
// Every run has files of its own, named after the kind's file with the run's id before the extension:
// "login_payload.json" becomes "login_payload-<pid>-<n>.json". Two runs of one kind (a sign-in replaced
// while its request runs, and the next one) therefore never write, read or remove each other's files.
// On destruction the run's file is removed; for a kind whose last answer stays in the folder, it is moved
// over the kind's own name instead (and that name is cleared when the run left nothing to keep), so
// the kind's name holds the last run's file or nothing, as before.
class ExchangeFile
{
public:
    enum class AtEnd
    {
        remove,
        keepUnderKindName
    };

    // A fresh id for one run: "<pid>-<n>", unique among the runs of every running process.
    static juce::String newRunId();

    // `kindName` empty: no file (getFile() is invalid, nothing happens). Removes the kind's files left by
    // runs whose process has gone (a killed program), which no one else would ever remove.
    ExchangeFile(const juce::File& folder, const juce::String& kindName, const juce::String& runId,
                 AtEnd atEnd);
    ~ExchangeFile();

    ExchangeFile(const ExchangeFile&) = delete;
    ExchangeFile& operator=(const ExchangeFile&) = delete;

    const juce::File& getFile() const noexcept { return file; }

    // The run's file name for a kind, e.g. "login_response-4242-7.json".
    static juce::String runFileName(const juce::String& kindName, const juce::String& runId);
    // True for a run file name of this kind; the writer's process id goes to `writerPid` when given.
    static bool isRunFileOf(const juce::String& kindName, const juce::String& fileName,
                            int* writerPid = nullptr);
    // Removes the kind's run files in `folder` whose writer process no longer runs. Returns how many.
    static int removeOrphans(const juce::File& folder, const juce::String& kindName);

private:
    juce::File kindFile, file;
    AtEnd atEnd;
};
} // namespace account
