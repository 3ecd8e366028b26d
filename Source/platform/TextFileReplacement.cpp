/*
 * Replaces a file by writing the text into a SiblingTemporaryFile, either through a stream or
 * through writeOwnerOnlyFile. It then checks the size on disk and only after that renames the file
 * over the target. Every early return leaves the temporary to its destructor, which deletes the
 * partial file.
 */
#include "platform/TextFileReplacement.h"

#include "platform/PrivateTempFolder.h"
#include "platform/SiblingTemporaryFile.h"

namespace platform
{
namespace
{
ReplaceOutcome writeThroughStream(const juce::File& file, const char* bytes, size_t numBytes)
{
    juce::FileOutputStream stream(file);
    if (!stream.openedOk())
        return ReplaceOutcome::cannotOpen;

    const bool wrote = stream.write(bytes, numBytes);
    stream.flush();
    return wrote && !stream.getStatus().failed() ? ReplaceOutcome::written : ReplaceOutcome::writeFailed;
}

ReplaceOutcome writeOwnerOnly(const juce::File& file, const juce::String& text)
{
    if (writeOwnerOnlyFile(file, text))
        return ReplaceOutcome::written;
    // writeOwnerOnlyFile reports only a bool: a file that exists was opened but not fully written.
    return file.existsAsFile() ? ReplaceOutcome::writeFailed : ReplaceOutcome::cannotOpen;
}
} // namespace

ReplaceOutcome replaceFileWithText(const juce::File& target, const juce::String& text, FileAccess access)
{
    // A folder target is refused before any temporary file is created.
    if (target.isDirectory())
        return ReplaceOutcome::cannotOpen;

    SiblingTemporaryFile temporary(target);
    const auto utf8 = text.toUTF8();
    // For example, "héllo" is 6 UTF-8 bytes and sizeInBytes gives 7.
    const auto numBytes = utf8.sizeInBytes() - 1; // without the terminating zero

    const auto outcome = access == FileAccess::ownerOnly
                             ? writeOwnerOnly(temporary.getFile(), text)
                             : writeThroughStream(temporary.getFile(), utf8.getAddress(), numBytes);
    if (outcome != ReplaceOutcome::written)
        return outcome;

    // A flush does not report every short write, so check what actually reached the file.
    if (temporary.getFile().getSize() != (juce::int64) numBytes)
        return ReplaceOutcome::writeFailed;

    // A failed rename leaves the target untouched, and the temporary file is deleted on return.
    return temporary.replaceTarget() ? ReplaceOutcome::written : ReplaceOutcome::cannotReplace;
}
} // namespace platform
