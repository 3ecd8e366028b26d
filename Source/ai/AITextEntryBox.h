#pragma once

#include "ui/AITextEntryLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The AI prompt box: a text editor in its own pill look.
//
// Placeholder until the AI work lands: the look is set; the self-wrapping behaviour is not there yet.
class AITextEntryBox : public juce::TextEditor
{
public:
    AITextEntryBox();
    ~AITextEntryBox() override;

private:
    AITextEntryLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AITextEntryBox)
};
