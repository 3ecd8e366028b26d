#include "ui/OpaqueTextEditor.h"

OpaqueTextEditor::OpaqueTextEditor(const juce::String& componentName, juce::juce_wchar passwordCharacter)
    : juce::TextEditor(componentName, passwordCharacter)
{
    setColour(juce::TextEditor::textColourId, juce::Colours::transparentBlack);
}

void OpaqueTextEditor::paint(juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeel();
    lookAndFeel.fillTextEditorBackground(g, getWidth(), getHeight(), *this);
    lookAndFeel.drawTextEditorOutline(g, getWidth(), getHeight(), *this);
}

void OpaqueTextEditor::paintOverChildren(juce::Graphics& g)
{
    if (hasKeyboardFocus(true) && !isReadOnly() && isEnabled())
    {
        const auto caret = getCaretRectangleForCharIndex(getCaretPosition());
        g.setColour(findColour(juce::CaretComponent::caretColourId));
        g.fillRect(caret.getX(), caret.getY(), 2, caret.getHeight());
    }

    const auto text = getText();
    if (text.isEmpty())
        return;

    const int left = getLeftIndent();
    const int top = getTopIndent();
    const juce::Rectangle<int> area(left, top, juce::jmax(0, getWidth() - 2 * left),
                                    juce::jmax(0, getHeight() - 2 * top));

    const auto mask = getPasswordCharacter();
    const auto shown =
        mask != 0 ? juce::String::repeatedString(juce::String::charToString(mask), text.length()) : text;

    g.setColour(textColour);
    g.setFont(getFont());
    g.drawText(shown, area, juce::Justification::centredLeft, false);
}
