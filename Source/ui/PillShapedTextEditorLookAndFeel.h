#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pill-shaped text fields. The outline method draws the whole field (fill and rim), so it pairs with
// OpaqueTextEditor, which paints the look-and-feel beneath its children.
class PillShapedTextEditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PillShapedTextEditorLookAndFeel();
    ~PillShapedTextEditorLookAndFeel() override;

    void fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                  juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PillShapedTextEditorLookAndFeel)
};
