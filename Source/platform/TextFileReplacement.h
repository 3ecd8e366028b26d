#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Replaces a file's content without ever leaving it half written: the text goes to a hidden temporary
// file in the target's folder (SiblingTemporaryFile), is checked (stream status after the flush and the
// size that reached the disk), and only then is moved over the target (replaceFileWith). On any failure
// the target keeps what it held and the temporary file is removed.
enum class ReplaceOutcome
{
    written,       // the target now holds the text
    cannotOpen,    // no temporary file could be opened (unwritable folder, target is a folder)
    writeFailed,   // the temporary file could not be written completely (disk full, I/O error)
    cannotReplace, // the checked temporary file could not be moved over the target
};

enum class FileAccess
{
    // A replaced file's permission bits carry over; a new file gets the usual ones.
    asBefore,
    // Readable and writable by the owner alone (0600 on POSIX) from its creation on: for files that
    // hold a secret or a user's private state.
    ownerOnly,
};

// Writes `text` as UTF-8 without byte-order mark, line ends as they stand in the text.
ReplaceOutcome replaceFileWithText(const juce::File& target, const juce::String& text,
                                   FileAccess access = FileAccess::asBefore);
} // namespace platform
