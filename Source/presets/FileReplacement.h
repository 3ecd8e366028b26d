#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's content without ever leaving it half written: the text goes to a hidden temporary
// file in the target's folder, is checked, and only then is moved over the target. On any failure the
// target keeps what it held and the temporary file is removed.
namespace filereplacement
{
enum class Outcome
{
    written,       // the target now holds the text
    cannotOpen,    // no temporary file could be opened (unwritable folder, target is a folder)
    writeFailed,   // the temporary file could not be written completely (disk full, I/O error)
    cannotReplace, // the checked temporary file could not be moved over the target
};

// Writes `text` as UTF-8 without byte-order mark, line ends as they stand in the text.
Outcome replaceWithText(const juce::File& target, const juce::String& text, size_t bufferSize);
} // namespace filereplacement
