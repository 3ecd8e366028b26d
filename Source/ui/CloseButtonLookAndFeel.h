#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The bold "X" of a dialog's close button.
class CloseButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CloseButtonLookAndFeel();
    ~CloseButtonLookAndFeel() override;

    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CloseButtonLookAndFeel)
};
