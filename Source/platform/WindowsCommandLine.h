#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Joins an argument list into one Windows command line that a program's C runtime (and
// CommandLineToArgvW) splits back into exactly the same arguments: arguments with blanks, tabs or
// quotes are quoted, quotes are escaped, and backslashes are doubled only where they precede a quote.
juce::String buildWindowsCommandLine(const juce::StringArray& arguments);

juce::String quoteWindowsArgument(const juce::String& argument);
} // namespace platform
