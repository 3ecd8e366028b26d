#include "ai/TranscriptText.h"

namespace TranscriptText
{
juce::String withBreaksInLongRuns(const juce::String& text, int longestRun)
{
    jassert(longestRun > 0);
    const auto start = text.getCharPointer();
    juce::MemoryOutputStream shown;
    auto copiedUpTo = start;

    int run = 0;
    for (auto p = start; !p.isEmpty(); ++p)
    {
        if (p.isWhitespace())
            run = 0;
        else if (run++ == longestRun)
        {
            // Copied in pieces: a String grown one character at a time is measured again on every append.
            shown.write(copiedUpTo.getAddress(), (size_t) (p.getAddress() - copiedUpTo.getAddress()));
            shown.writeByte(' ');
            copiedUpTo = p;
            run = 1;
        }
    }

    if (copiedUpTo == start)
        return text;
    shown.write(copiedUpTo.getAddress(),
                (size_t) (start.findTerminatingNull().getAddress() - copiedUpTo.getAddress()));
    return shown.toUTF8();
}
} // namespace TranscriptText
