/*
 * Styles the AI transcript editors. The constructor sets the editor, caret and scroll-bar colours
 * once, and makes both default outline colours transparent so that only the custom rim shows.
 * fillTextEditorBackground fills a rounded box in the background colour, and drawTextEditorOutline
 * adds a diagonal gradient rim whose thickness follows keyboard focus.
 */
#include "ui/AIResponseLookAndFeel.h"

AIResponseLookAndFeel::AIResponseLookAndFeel()
{
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x30000000));
    setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::textColourId, juce::Colours::white);
    setColour(juce::TextEditor::highlightColourId, juce::Colour(0x66FA01F5));
    setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    setColour(juce::CaretComponent::caretColourId, juce::Colour(0xFFFA01F5));
    setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xFF5518FF));
}

AIResponseLookAndFeel::~AIResponseLookAndFeel() = default;

void AIResponseLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                                     juce::TextEditor& editor)
{
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, (float) width, (float) height, 10.0f);
}

void AIResponseLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height,
                                                  juce::TextEditor& editor)
{
    // A disabled editor gets no rim, only the background fill.
    if (!editor.isEnabled())
        return;

    const float thickness = editor.hasKeyboardFocus(true) ? 2.0f : 1.5f;
    // The rect is inset by half the stroke so the whole line stays inside the bounds; with focus,
    // the 2 px line is inset 1 px.
    const auto area = editor.getLocalBounds().toFloat().reduced(thickness / 2.0f);

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xB3A020F0), 0.0f, 0.0f, juce::Colour(0xB3FA01F5),
                                           (float) width, (float) height, false));
    g.drawRoundedRectangle(area, 10.0f, thickness);
}
