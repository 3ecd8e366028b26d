#include "ai/TranscriptText.h"

#include <gtest/gtest.h>

namespace
{
TEST(TranscriptText, OnlyRunsLongerThanTheLimitGetBreaksAndNoCharacterIsLostOrSplit)
{
    const juce::String euro = juce::CharPointer_UTF8("\xe2\x82\xac");
    struct Case
    {
        juce::String text;
        juce::String shown;
    };
    const Case cases[] = {
        {"", ""},
        {"abcd efgh", "abcd efgh"},
        {"abcd\nefgh\tijkl", "abcd\nefgh\tijkl"},
        {"abcdefghij", "abcd efgh ij"},
        {"abcdefgh", "abcd efgh"},
        {"ab abcdefg\nabcde", "ab abcd efg\nabcd e"},
        {juce::String::repeatedString(euro, 5), juce::String::repeatedString(euro, 4) + " " + euro},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptText::withBreaksInLongRuns(c.text, 4), c.shown) << c.text;
}
} // namespace
