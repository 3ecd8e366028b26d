#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Runs one program as a child process on POSIX: no shell, stdin from /dev/null, stdout and stderr on
// one pipe that is never read. The wait polls; at the limit, or when the calling juce::Thread is asked
// to exit, the child is killed and reaped. A child is never left running.
class ChildProcessRunner
{
public:
    enum class Outcome
    {
        exited,        // ran and exited; exitCode holds its status
        failedToStart, // program not found, empty argument list, pipe or spawn refused
        timedOut,      // still running at the limit: killed and reaped
        signalled,     // ended by a signal; exitCode holds the signal number
        interrupted    // the calling thread was asked to exit: killed and reaped
    };

    struct Result
    {
        Outcome outcome = Outcome::failedToStart;
        int exitCode = -1;

        bool succeeded() const noexcept { return outcome == Outcome::exited && exitCode == 0; }
    };

    static Result run(const juce::StringArray& arguments, int timeoutMs, int pollIntervalMs = 2);
};
} // namespace platform
