#include "ai/TranscriptText.h"

#include <vector>

namespace TranscriptText
{
namespace
{
using CharPointer = juce::String::CharPointerType;

// The text with a blank inserted before the characters that `breaksIn(runStart, runLength)` names in
// each run of characters that are not whitespace: offsets from the run's start, rising, above 0.
template <typename BreaksIn>
juce::String withBreaksInRuns(const juce::String& text, BreaksIn&& breaksIn)
{
    const auto start = text.getCharPointer();
    juce::MemoryOutputStream shown;
    auto copiedUpTo = start;

    for (auto p = start; !p.isEmpty();)
    {
        if (p.isWhitespace())
        {
            ++p;
            continue;
        }

        const auto runStart = p;
        int runLength = 0;
        for (; !p.isEmpty() && !p.isWhitespace(); ++p)
            ++runLength;

        auto breakAt = runStart;
        int breakOffset = 0;
        for (const int offset : breaksIn(runStart, runLength))
        {
            breakAt += offset - breakOffset;
            breakOffset = offset;
            // Copied in pieces: a String grown one character at a time is measured again on every append.
            shown.write(copiedUpTo.getAddress(), (size_t) (breakAt.getAddress() - copiedUpTo.getAddress()));
            shown.writeByte(' ');
            copiedUpTo = breakAt;
        }
    }

    if (copiedUpTo == start)
        return text;
    shown.write(copiedUpTo.getAddress(),
                (size_t) (start.findTerminatingNull().getAddress() - copiedUpTo.getAddress()));
    return shown.toUTF8();
}

std::vector<int> everyNthOffset(int runLength, int n)
{
    std::vector<int> offsets;
    for (int offset = n; offset < runLength; offset += n)
        offsets.push_back(offset);
    return offsets;
}
} // namespace

juce::String withBreaksInLongRuns(const juce::String& text, int longestRun)
{
    jassert(longestRun > 0);
    return withBreaksInRuns(text, [longestRun](CharPointer, int runLength)
                            { return everyNthOffset(runLength, longestRun); });
}

juce::String withBreaksToFitLines(const juce::String& text, const juce::Font& font, float lineWidth)
{
    jassert(lineWidth > 0.0f);
    return withBreaksInRuns(text,
                            [&font, lineWidth](CharPointer runStart, int runLength)
                            {
                                juce::Array<int> glyphs;
                                juce::Array<float> x; // the left edge of each glyph, then the right edge
                                font.getGlyphPositions(juce::String(runStart, (size_t) runLength), glyphs, x);
                                // Not one glyph per character (a system font that joins them): counted.
                                if (x.size() != runLength + 1)
                                    return everyNthOffset(runLength, longestShownRun);

                                std::vector<int> offsets;
                                float pieceLeft = x[0];
                                for (int i = 1; i < runLength; ++i)
                                {
                                    if (x[i + 1] - pieceLeft > lineWidth)
                                    {
                                        offsets.push_back(i);
                                        pieceLeft = x[i];
                                    }
                                }
                                return offsets;
                            });
}
} // namespace TranscriptText
