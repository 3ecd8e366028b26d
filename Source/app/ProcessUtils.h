#pragma once

#include "platform/ChildProcessRunner.h"

#include <functional>
#include <juce_core/juce_core.h>

// Runs programs as child processes without a console window. The child's output never goes to a pipe
// nobody reads: stdout goes to a file when asked, otherwise (like stderr) it is discarded.
class ProcessUtils
{
public:
    static constexpr int timeoutMs = 30000;

    struct RunOptions
    {
        int timeoutMs = ProcessUtils::timeoutMs;
        // When set, the child's stdout is written into this file, created afresh with mode 0600.
        juce::File stdoutFile;
    };

    // Runs the command, waits up to 30 s, returns the exit code, or -1 when it fails to start, is
    // ended by a signal, times out or its thread is asked to exit. Answers travel in files named on
    // the command line.
    static int runCommandSilentlyBlocking(const juce::String& command);

    // Runs arguments[0] with the other entries as its arguments, exactly as given: no shell, no
    // splitting. Same results as runCommandSilentlyBlocking, with the options' limit.
    static int runArgumentsSilentlyBlocking(const juce::StringArray& arguments, const RunOptions& options);
    static int runArgumentsSilentlyBlocking(const juce::StringArray& arguments);

    // Runs arguments[0] like runArgumentsSilentlyBlocking, with the same log lines, and returns what
    // became of it: a timeout, a program that could not start and an exit code stay apart.
    static platform::ChildProcessRunner::Result run(const juce::StringArray& arguments,
                                                    const RunOptions& options);
    // The single number the blocking calls return: the exit code, or -1 for every other outcome.
    static int exitCodeOf(const platform::ChildProcessRunner::Result& result) noexcept;

    // A child waited for on the message thread holds the window still: it cannot act on a close request
    // until the wait returns. When set, `check` is asked before such a child starts and while it runs: a
    // true answer stops the child as an exit request of a worker's thread does, or starts none, with
    // the same result. Set and cleared on the message thread; the application sets it for its main
    // window.
    static void setMessageThreadStopCheck(std::function<bool()> check);

    // Splits at blanks outside double quotes; quotes are dropped, there is no escape character.
    static juce::StringArray splitCommandLine(const juce::String& command);

    // One line for the log: arguments joined with blanks; an empty one, or one holding blanks or
    // quotes, in double quotes with its quotes and backslashes escaped. Secrets are not masked here
    // (the runner masks the line it logs).
    static juce::String describeArguments(const juce::StringArray& arguments);

    ProcessUtils() = delete;
};
