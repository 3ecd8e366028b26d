// The parts both AI panels (the KAVO AI chat and the preset assistant) are built of: the one-line box
// the user types into and the read-only transcript of the exchange.
#include "ui/MainComponent.h"

void MainComponent::addAIQuestionBox(AITextEntryBox& box, const juce::String& hint, int charsPerLine,
                                     int referenceWidth)
{
    addChildComponent(box);
    box.setMultiLine(false, false);
    box.setReturnKeyStartsNewLine(false);
    box.setReadOnly(false);
    box.setScrollbarsShown(true);
    box.setCaretVisible(true);
    box.setPopupMenuEnabled(true);
    box.hintText = hint;
    box.maxCharsPerLine = charsPerLine;
    box.referenceWidth = referenceWidth;
    box.referenceCharsPerLine = charsPerLine;
    box.addListener(this);
}

void MainComponent::addAITranscript(juce::TextEditor& transcript)
{
    addChildComponent(transcript);
    transcript.setLookAndFeel(&aiResponseLookAndFeel);
    transcript.setMultiLine(true, true);
    transcript.setReturnKeyStartsNewLine(true);
    transcript.setReadOnly(true);
    transcript.setScrollbarsShown(true);
    transcript.setCaretVisible(false);
    transcript.setPopupMenuEnabled(true);
}
