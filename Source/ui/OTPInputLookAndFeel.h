#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One digit field of the two-factor dialog: dark box with a brand-gradient rim in every state.
class OTPInputLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OTPInputLookAndFeel();
    ~OTPInputLookAndFeel() override;

    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OTPInputLookAndFeel)
};
