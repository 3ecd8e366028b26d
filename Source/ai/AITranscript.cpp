#include "ai/AITranscript.h"

#include "ai/TranscriptText.h"

namespace
{
// Narrower than this (not laid out yet), runs are broken by their length instead.
constexpr float narrowestMeasuredLine = 20.0f;
} // namespace

void AITranscript::setTranscript(const juce::String& text, bool sendTextChangeMessage)
{
    transcript = text;
    setText(shownText(), sendTextChangeMessage);
}

void AITranscript::resized()
{
    const auto shown = shownText();
    if (shown == getText())
    {
        juce::TextEditor::resized();
        return;
    }

    // Emptied while the editor lays out at the new width: the pieces shown so far may not fit its lines.
    const bool caretWasAtEnd = getCaretPosition() >= getTotalNumChars();
    setText({}, false);
    juce::TextEditor::resized();
    setText(shown, false);
    if (caretWasAtEnd)
        moveCaretToEnd();
}

juce::String AITranscript::shownText() const
{
    // The editor's line, less a scroll bar whether or not one shows, and the space it keeps for the caret.
    const auto lineWidth = (float) (getWidth() - getBorder().getLeftAndRight() - getLeftIndent() -
                                    getLookAndFeel().getDefaultScrollbarWidth() - 2);
    if (lineWidth < narrowestMeasuredLine)
        return TranscriptText::withBreaksInLongRuns(transcript);
    return TranscriptText::withBreaksToFitLines(transcript, getFont(), lineWidth);
}
