/*
 * Checks the two ways TranscriptText breaks long runs of non-whitespace. withBreaksInLongRuns
 * inserts a space after every limit characters of a run. withBreaksToFitLines cuts runs by their
 * measured width in a font, so each piece fits one line. Both must leave whitespace and every
 * other character as they were.
 */
#include "ai/TranscriptText.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
    // With limit 4, "abcdefghij" becomes "abcd efgh ij", and a run of exactly 8 gets one break and
    // no trailing space. Counting restarts after any space, newline or tab, so "ab abcdefg" breaks
    // only the seven-letter run.
    const Case cases[] = {
        {"", ""},
        {"abcd efgh", "abcd efgh"},
        {"abcd\nefgh\tijkl", "abcd\nefgh\tijkl"},
        {"abcdefghij", "abcd efgh ij"},
        {"abcdefgh", "abcd efgh"},
        {"ab abcdefg\nabcde", "ab abcd efg\nabcd e"},
        {juce::String::repeatedString(euro, 5), juce::String::repeatedString(euro, 4) + " " + euro},
    };
    // Five copies of the multi-byte character in euro become four, a space and one: the limit
    // counts characters, not bytes, so no character is split.
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptText::withBreaksInLongRuns(c.text, 4), c.shown) << c.text;
}

// Every run is cut into pieces that fit the line, each as long as fits; a run that fits stays whole
// however many characters it has, and nothing else changes.
TEST(TranscriptText, RunsWiderThanTheLineArePiecesThatFitIt)
{
    const juce::Font font(15.0f);
    const float lineWidth = 1000.0f;
    const auto fits = juce::String::repeatedString("i", TranscriptText::longestShownRun + 50);
    ASSERT_LT(font.getStringWidthFloat(fits), lineWidth);

    const auto word = juce::String::repeatedString("W", 30000);
    const auto text = "Explanation: " + word + "\n\n" + fits + "\tend";
    const auto shown = TranscriptText::withBreaksToFitLines(text, font, lineWidth);

    EXPECT_EQ(shown.removeCharacters(" "), text.removeCharacters(" "));
    EXPECT_TRUE(shown.startsWith("Explanation: W"));
    EXPECT_TRUE(shown.endsWith("\n\n" + fits + "\tend"));

    const auto pieces = juce::StringArray::fromTokens(
        shown.fromFirstOccurrenceOf("Explanation: ", false, false).upToFirstOccurrenceOf("\n", false, false),
        " ", {});
    ASSERT_GT(pieces.size(), 1);
    for (int i = 0; i < pieces.size(); ++i)
    {
        EXPECT_LE(font.getStringWidthFloat(pieces[i]), lineWidth) << i;
        if (i + 1 < pieces.size())
        {
            EXPECT_GT(font.getStringWidthFloat(pieces[i] + "W"), lineWidth) << i;
        }
    }

    EXPECT_EQ(TranscriptText::withBreaksToFitLines("abcd efgh\nij", font, lineWidth), "abcd efgh\nij");
}
} // namespace
