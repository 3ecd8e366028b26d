#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The AI transcripts: translucent rounded field with a violet gradient rim. The filter-response graph
// checks for this type to choose its translucent style.
class AIResponseLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AIResponseLookAndFeel();
    ~AIResponseLookAndFeel() override;

    void fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                  juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AIResponseLookAndFeel)
};
