#include "presets/FileReplacement.h"

#include "platform/SiblingTemporaryFile.h"

namespace filereplacement
{
Outcome replaceWithText(const juce::File& target, const juce::String& text, size_t bufferSize)
{
    if (target.isDirectory())
        return Outcome::cannotOpen;

    platform::SiblingTemporaryFile temporary(target);
    const auto utf8 = text.toUTF8();
    const auto numBytes = utf8.sizeInBytes() - 1; // without the terminating zero

    {
        juce::FileOutputStream stream(temporary.getFile(), bufferSize);
        if (!stream.openedOk())
            return Outcome::cannotOpen;

        const bool wrote = stream.write(utf8.getAddress(), numBytes);
        stream.flush();
        if (!wrote || stream.getStatus().failed())
            return Outcome::writeFailed;
    }

    // flush() does not report a short write, so check what actually reached the file.
    if (temporary.getFile().getSize() != (juce::int64) numBytes)
        return Outcome::writeFailed;

    return temporary.replaceTarget() ? Outcome::written : Outcome::cannotReplace;
}
} // namespace filereplacement
