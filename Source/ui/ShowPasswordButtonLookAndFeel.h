#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "Show"/"Hide" button beside a password field: a filled pill whose rim lights up on hover.
class ShowPasswordButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ShowPasswordButtonLookAndFeel();
    ~ShowPasswordButtonLookAndFeel() override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ShowPasswordButtonLookAndFeel)
};
