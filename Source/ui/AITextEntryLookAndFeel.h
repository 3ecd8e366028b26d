#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The AI prompt boxes: a filled pill with a faint rim that brightens while focused.
class AITextEntryLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The colour in which the prompt box draws its empty-text hint.
    static constexpr int hintTextColourId = 0x10005E8;

    AITextEntryLookAndFeel();
    ~AITextEntryLookAndFeel() override;

    void fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                  juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AITextEntryLookAndFeel)
};
