#include "ai/AITextEntryBox.h"

AITextEntryBox::AITextEntryBox() : juce::TextEditor(juce::String())
{
    setLookAndFeel(&lookAndFeel);
}

AITextEntryBox::~AITextEntryBox()
{
    setLookAndFeel(nullptr);
}
