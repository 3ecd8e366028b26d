#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pill-shaped buttons: the main window's navigation and action buttons, the OK button of notifications,
// and the buttons of the in-window dialogs, which all draw the same.
class PillButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PillButtonLookAndFeel();
    ~PillButtonLookAndFeel() override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PillButtonLookAndFeel)
};

// The names under which the dialogs use it.
using DialogPillButtonLookAndFeel = PillButtonLookAndFeel;       // error and two-factor dialogs
using ExportDialogPillButtonLookAndFeel = PillButtonLookAndFeel; // consent dialogs
using SignUpButtonLookAndFeel = PillButtonLookAndFeel;           // the sign-up dialog's submit button
