#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
// The keys of a preset file's "data:" section, in file order (quotes removed); the section ends at
// "author:".
juce::StringArray dataKeysOf(const juce::String& content);
} // namespace testsupport
