#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Moves `replacement` over `target` in one step (both in the same folder): readers see either the old
// file or the new one, never a half-written or missing target. A replaced file's permission bits carry
// over to the new file, except that a replacement written owner-only stays owner-only.
bool replaceFileWith(const juce::File& target, const juce::File& replacement);

// True for a regular file that is not itself a link: a link is never taken for the file it leads to.
bool isRegularFileNotLink(const juce::File& file);
} // namespace platform
