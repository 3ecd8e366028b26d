#include "ai/AITranscript.h"

#include <gtest/gtest.h>

namespace
{
// The widest line the editor can show: its width less the border, the indent and the caret's space.
float widestLine(const AITranscript& transcript)
{
    return (float) (transcript.getWidth() - transcript.getBorder().getLeftAndRight() -
                    transcript.getLeftIndent() - 2);
}

// The widest piece of the shown text between blanks and line feeds.
float widestPiece(const AITranscript& transcript)
{
    float widest = 0.0f;
    for (const auto& piece : juce::StringArray::fromTokens(transcript.getText(), " \n", {}))
        widest = juce::jmax(widest, transcript.getFont().getStringWidthFloat(piece));
    return widest;
}

// The text is kept as written while the editor shows a long word in pieces that fit its lines, at
// whatever width it has.
TEST(AITranscript, KeepsTheTextAsWrittenAndShowsALongWordInPiecesThatFitTheLines)
{
    AITranscript transcript;
    transcript.setMultiLine(true, true);
    transcript.setReadOnly(true);
    transcript.setSize(550, 300);

    const auto text = "You: warm\n\nExplanation: " + juce::String::repeatedString("W", 30000) + "\n";
    transcript.setTranscript(text);
    transcript.moveCaretToEnd();
    EXPECT_EQ(transcript.getTranscript(), text);
    EXPECT_EQ(transcript.getText().removeCharacters(" "), text.removeCharacters(" "));
    const auto widestAt550 = widestPiece(transcript);
    EXPECT_LE(widestAt550, widestLine(transcript));

    transcript.setSize(250, 300);
    EXPECT_EQ(transcript.getTranscript(), text);
    EXPECT_LE(widestPiece(transcript), widestLine(transcript));
    EXPECT_LT(widestPiece(transcript), widestAt550 / 2);
    EXPECT_EQ(transcript.getCaretPosition(), transcript.getTotalNumChars());

    // A text without long runs is shown as it is.
    transcript.setTranscript("You: warm\n\nAI: ok");
    EXPECT_EQ(transcript.getText(), "You: warm\n\nAI: ok");
}
} // namespace
