#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text editor that paints its own field, caret and text. The framework's text drawing is made
// invisible (transparent text colour) and the visible text is drawn over the children, on one line,
// masked with the password character when there is one. No empty-text hint is drawn.
class OpaqueTextEditor : public juce::TextEditor
{
public:
    OpaqueTextEditor(const juce::String& editorName, juce::juce_wchar maskCharacter);

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

private:
    const juce::Colour textColour{juce::Colours::white};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OpaqueTextEditor)
};
