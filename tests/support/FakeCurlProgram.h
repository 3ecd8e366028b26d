#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
// Puts the fake "curl" program into `folder`: a shell script on POSIX, a small program on Windows.
void installFakeCurlProgram(const juce::File& folder);

// What separates the folders in PATH.
#if JUCE_WINDOWS
constexpr const char* pathListSeparator = ";";
#else
constexpr const char* pathListSeparator = ":";
#endif
} // namespace testsupport
