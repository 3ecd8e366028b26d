#pragma once

#include <juce_core/juce_core.h>

// Runs command lines as child processes without a console window.
class ProcessUtils
{
public:
    static constexpr int timeoutMs = 30000;

    // Runs the command, waits up to 30 s, returns the exit code, or -1 when it fails to start, is
    // ended by a signal, times out or its thread is asked to exit. Its output is never read: answers
    // travel in files named on the command line.
    static int runCommandSilentlyBlocking(const juce::String& command);

    // Splits at blanks outside double quotes; quotes are dropped, there is no escape character.
    static juce::StringArray splitCommandLine(const juce::String& command);

    ProcessUtils() = delete;
};
