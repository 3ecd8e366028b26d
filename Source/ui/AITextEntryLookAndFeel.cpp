/*
 * Styles the AI prompt boxes as pills. The constructor sets the colours once, including the custom
 * hint colour id. Both drawing overrides use a corner radius of half the height, so the ends are
 * fully round, and the rim colour and thickness switch on keyboard focus.
 */
#include "ui/AITextEntryLookAndFeel.h"

#include "ui/ThemeColours.h"

AITextEntryLookAndFeel::AITextEntryLookAndFeel()
{
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF241031));
    setColour(juce::TextEditor::outlineColourId, ThemeColours::faintOutline);
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x80FFFFFF));
    setColour(juce::TextEditor::textColourId, juce::Colours::white);
    setColour(juce::CaretComponent::caretColourId, juce::Colours::white);
    setColour(hintTextColourId, juce::Colour(0xB3999999));
}

AITextEntryLookAndFeel::~AITextEntryLookAndFeel() = default;

void AITextEntryLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                                      juce::TextEditor& editor)
{
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    // A radius of height / 2 makes each end a semicircle; a 40 px high box gets radius 20.
    g.fillRoundedRectangle(0.0f, 0.0f, (float) width, (float) height, (float) height / 2.0f);
}

void AITextEntryLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height,
                                                   juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;

    const bool focused = editor.hasKeyboardFocus(true);
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    // The half-pixel offset and the one-pixel shrink keep the stroke inside the editor's bounds;
    // focus raises the stroke from 1 to 1.5 px.
    g.drawRoundedRectangle(0.5f, 0.5f, (float) (width - 1), (float) (height - 1), (float) height / 2.0f,
                           focused ? 1.5f : 1.0f);
}
