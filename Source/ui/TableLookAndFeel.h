/*
 * Declares the table look and feel. Its four colours are public const members, fixed by the
 * constructor, so owning code can paint matching parts with the same values.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The hearing-test table: violet header, faint outline, white text.
class TableLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TableLookAndFeel();
    ~TableLookAndFeel() override;

    void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                               const juce::String& columnName, int columnId, int width, int height,
                               bool isMouseOver, bool isMouseDown, int columnFlags) override;
    void drawLabel(juce::Graphics& g, juce::Label& label) override;

    // The colours are set once in the constructor's initialiser list and also feed the colour ids
    // registered there.
    const juce::Colour tableBackground;
    const juce::Colour headerColour;
    const juce::Colour outlineColour;
    const juce::Colour textColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TableLookAndFeel)
};
