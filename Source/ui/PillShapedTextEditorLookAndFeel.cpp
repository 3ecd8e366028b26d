/*
 * Draws pill text fields whose fill and rim both come from drawTextEditorOutline, while the
 * background method draws nothing. Fields inside an AlertWindow get a plain rectangle instead. The
 * first painting of each other field gives it a 10 px left indent.
 */
#include "ui/PillShapedTextEditorLookAndFeel.h"

#include "ui/ThemeColours.h"

namespace
{
// The key stored in each editor's property set to mark that its padding was applied.
const juce::Identifier paddingSetProperty{"paddingSet"};
}

PillShapedTextEditorLookAndFeel::PillShapedTextEditorLookAndFeel()
{
    setColour(juce::TextEditor::backgroundColourId, ThemeColours::editorFill);
    setColour(juce::CaretComponent::caretColourId, juce::Colours::white);
    setColour(juce::TextEditor::outlineColourId, ThemeColours::faintOutline);
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    setColour(juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
}

PillShapedTextEditorLookAndFeel::~PillShapedTextEditorLookAndFeel() = default;

// This is left empty because the outline method fills the pill itself, and doing it here too would
// paint the fill twice.
void PillShapedTextEditorLookAndFeel::fillTextEditorBackground(juce::Graphics&, int, int, juce::TextEditor&)
{
}

void PillShapedTextEditorLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height,
                                                            juce::TextEditor& editor)
{
    // Fields inside an AlertWindow keep a square 1 px frame in the outline colour, with no pill
    // fill and no padding change.
    if (dynamic_cast<juce::AlertWindow*>(editor.getParentComponent()) != nullptr)
    {
        g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
        g.drawRect(0, 0, width, height, 1);
        return;
    }

    const auto corner = (float) height / 2.0f;
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, (float) width, (float) height, corner);

    // This uses the same focus test as OpaqueTextEditor's caret, so the white, 1.5 px rim shows
    // exactly when the caret does. Otherwise the rim is the faint 1 px outline.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly() && editor.isEnabled();
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle(0.5f, 0.5f, (float) juce::jmax(0, width - 1), (float) juce::jmax(0, height - 1),
                           corner, focused ? 1.5f : 1.0f);

    // Once per field, on its first painting: later indents set by the owner stay in force.
    auto& properties = editor.getProperties();
    if (!properties.contains(paddingSetProperty))
    {
        // Only the left indent changes; the current top indent is passed back unchanged.
        editor.setIndents(10, editor.getTopIndent());
        properties.set(paddingSetProperty, true);
    }
}
