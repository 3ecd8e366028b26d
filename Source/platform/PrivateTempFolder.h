#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// The private folder for request, answer and analysis files: "kavo-<uid>" inside the system's
// temporary folder, mode 0700. Returns an invalid File (and logs why) when the folder cannot be made
// or is a link or belongs to someone else.
juce::File getPrivateTempFolder();

// Writes `content` to `file` readable and writable by the owner only (0600). Used for every file
// that carries a request body, an answer, a header or a saved secret.
bool writeOwnerOnlyFile(const juce::File& file, const juce::String& content);

// Restricts an existing file to its owner (0600).
bool makeOwnerOnly(const juce::File& file);
} // namespace platform
