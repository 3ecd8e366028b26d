#pragma once

#include <juce_core/juce_core.h>

// Argument lists of small child programs for the runner's tests: POSIX tools, or cmd.exe on Windows.
namespace testsupport::childprograms
{
juce::StringArray exitingWith(int code);
// Writes a line to standard output and one to standard error, then exits with `code`.
juce::StringArray talkingThenExitingWith(int code);
// Runs until it is killed.
juce::StringArray runningForever();
// Reads a line from standard input, then exits with `code`.
juce::StringArray readingInputThenExitingWith(int code);
// Copies the file to standard output.
juce::StringArray copyingToStdout(const juce::File& file);
// Copies the file to standard output, then to standard error.
juce::StringArray copyingToBothStreams(const juce::File& file);

// The arguments as one command line for ProcessUtils::runCommandSilentlyBlocking: a word with a blank
// goes in double quotes.
juce::String asCommandLine(const juce::StringArray& arguments);
} // namespace testsupport::childprograms
