#pragma once

#include <functional>
#include <juce_core/juce_core.h>

namespace platform
{
// Runs one program as a child process: no shell, stdin from the null device, stderr to the null device,
// stdout to the null device or, when asked, into a fresh owner-only file. The child never writes into a
// pipe (one that nobody reads would fill up and stall a chatty child until the limit). The wait polls; at
// the limit, when the calling juce::Thread (or thread-pool job) is asked to exit, or when the options'
// stop check says so, the child is killed and reaped. A child is never left running. On POSIX the
// program is found on PATH (posix_spawnp); on Windows it is started with CreateProcess without a console
// window, its arguments quoted the way Windows programs split them, and a child's end shows as `exited`
// with the code it was given.
class ChildProcessRunner
{
public:
    enum class Outcome
    {
        exited,        // ran and exited; exitCode holds its status
        failedToStart, // program not found, empty argument list, output file or spawn refused
        timedOut,      // still running at the limit: killed and reaped
        signalled,     // ended by a signal; exitCode holds the signal number
        interrupted    // the calling thread or pool job was asked to exit, or the stop check said so:
                       // killed and reaped
    };

    struct Result
    {
        Outcome outcome = Outcome::failedToStart;
        int exitCode = -1;

        bool succeeded() const noexcept { return outcome == Outcome::exited && exitCode == 0; }
    };

    struct Options
    {
        int timeoutMs = 30000;
        // When set, the child's stdout goes into this file: an existing file or link of that name is
        // removed first, and the new file is created with mode 0600.
        juce::File stdoutFile;
        int pollIntervalMs = 2;
        // Asked on each poll while the child runs, for callers that are no juce::Thread (the message
        // thread): true ends the wait as an exit request of the calling thread does.
        std::function<bool()> stopWhen;
    };

    static Result run(const juce::StringArray& arguments, const Options& options);
    static Result run(const juce::StringArray& arguments, int timeoutMs, int pollIntervalMs = 2);
};
} // namespace platform
