/*
 * A LookAndFeel_V4 that changes only the two text-button drawing steps and the colours its
 * constructor sets; every other control keeps the base look.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pill-shaped buttons of the error dialogs and the two-factor dialog.
class DialogPillButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DialogPillButtonLookAndFeel();
    ~DialogPillButtonLookAndFeel() override;

    // Overriding this replaces the base class's button background, so only the pill is drawn.
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DialogPillButtonLookAndFeel)
};
