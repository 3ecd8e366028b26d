/*
 * Paints a text editor itself so the look-and-feel can supply the whole field. paint draws the
 * look-and-feel's background and outline beneath the children. paintOverChildren then draws a
 * caret and the text, which the framework's own text drawing leaves invisible.
 */
#include "ui/OpaqueTextEditor.h"

OpaqueTextEditor::OpaqueTextEditor(const juce::String& editorName, juce::juce_wchar maskCharacter)
    : juce::TextEditor(editorName, maskCharacter)
{
    setColour(juce::TextEditor::textColourId, juce::Colours::transparentBlack);
}

void OpaqueTextEditor::paint(juce::Graphics& g)
{
    auto& editorLookAndFeel = getLookAndFeel();
    editorLookAndFeel.fillTextEditorBackground(g, getWidth(), getHeight(), *this);
    editorLookAndFeel.drawTextEditorOutline(g, getWidth(), getHeight(), *this);
}

void OpaqueTextEditor::paintOverChildren(juce::Graphics& g)
{
    // The caret is a 2 px bar drawn only while the editor or a child has focus and the field is
    // editable and enabled.
    if (hasKeyboardFocus(true) && !isReadOnly() && isEnabled())
    {
        const auto caretArea = getCaretRectangleForCharIndex(getCaretPosition());
        g.setColour(findColour(juce::CaretComponent::caretColourId));
        g.fillRect(caretArea.getX(), caretArea.getY(), 2, caretArea.getHeight());
    }

    const auto text = getText();
    if (text.isEmpty())
        return;

    const int left = getLeftIndent();
    const int top = getTopIndent();
    const juce::Rectangle<int> area(left, top, juce::jmax(0, getWidth() - 2 * left),
                                    juce::jmax(0, getHeight() - 2 * top));

    const auto mask = getPasswordCharacter();
    // With a mask, each character becomes one mask character, so "abc" is drawn as three masks.
    const auto shown =
        mask != 0 ? juce::String::repeatedString(juce::String::charToString(mask), text.length()) : text;

    g.setColour(textColour);
    g.setFont(getFont());
    g.drawText(shown, area, juce::Justification::centredLeft, false);
}
